// The greedy solver's inventory figure: minus the hours finished goods wait
// between routing steps, over the plans of a candidate.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "RoutingFake.h"
#include "algorithm/kpi/solution/KPICalculator4InventoryMin.h"
#include "algorithm/registers/KPIModules.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Solution.h"
#include "objweave/objweave.h"
#include "testsupport/Json.h"
#include "testsupport/Times.h"

namespace {

using namespace testsupport::timenames;
using testsupport::at;
using ProductType = aps::Product::TypeEnum::Type;

const ProductType kFinished = aps::Product::TypeEnum::FinishedProduct;
const ProductType kSemi = aps::Product::TypeEnum::SemiFinishedProduct;

// Returns the product the test assigned, or null when it assigned none, so a step needs no work
// order behind it.
class Step : public testfakes::RoutedOperation {
 public:
  using RoutedOperation::RoutedOperation;
  boost::shared_ptr<aps::Product> product;
  boost::shared_ptr<aps::Product> getWorkOrderProduct() const override { return product; }
};

// The type is ignored when hasProduct is false.
struct StepRow {
  time_duration begin;  // after 08:00 on the test day
  bool hasProduct;
  ProductType type;
};

// Links hold indexes into steps. The expected figure is in hours, negative when successors begin
// later than their predecessors.
struct KpiCase {
  const char* what;
  std::vector<StepRow> steps;
  std::vector<std::pair<int, int>> links;  // routing predecessor, successor
  double kpi;
};

// The steps of a case, each placed for one hour on a resource of its own,
// and linked.
class InventoryKpi : public testing::Test {
 protected:
  // Builds the case afresh and returns one plan per step, in step order. The operations and
  // resources behind the plans live in the fixture, so a second call ends the use of the first
  // result.
  std::vector<boost::shared_ptr<aps::Solution>> plan(const KpiCase& c) {
    // Resources are dropped before the steps because their plans list the steps' pieces. Member
    // destruction follows the same order, since steps_ is declared first.
    resources_.clear();
    steps_.clear();
    std::vector<boost::shared_ptr<aps::Solution>> plans;
    for (const StepRow& row : c.steps) {
      auto step = boost::make_shared<Step>("S" + std::to_string(steps_.size()));
      if (row.hasProduct) {
        step->product = boost::make_shared<aps::Product>();
        step->product->type = row.type;
      }
      const ptime begin = at(8) + row.begin;
      auto piece = boost::make_shared<aps::ProcessSchedule>(hours(1));
      piece->setTimeBlock(aps::Schedule::Block(begin, begin + hours(1), 1));
      step->schedule = boost::make_shared<aps::OperationSchedule>(step.get());
      step->schedule->processSchedule(piece.get());
      piece->setOperation(step.get());
      steps_.push_back(step);

      // With a resource of its own, a step may overlap another in time, as the two heads that both
      // begin at 08:00 do.
      auto resource = boost::make_shared<aps::Resource>(false);
      resource->resourceId = "R" + std::to_string(resources_.size());
      resource->subTaskTypes = {objweave::EnumHelper<aps::ScheduleTypeEnum>(aps::ScheduleTypeEnum::processSchedule)};
      // Two days from midnight leave room for the latest step of the table, which runs from 10:00
      // to 11:00.
      resource->availableTimes = aps::Schedule::Block(at(0), at(0) + days(2), 1);
      resource->init(true);
      EXPECT_TRUE(resource->getCurentSolution()->addSchedule(piece.get(), false)) << c.what;
      resources_.push_back(resource);
      plans.push_back(resource->getCurentSolution());
    }
    for (const auto& link : c.links) {
      Step& prev = *steps_[link.first];
      Step& next = *steps_[link.second];
      // Lists are created for linked steps alone, so a head keeps a null predecessor list. The
      // empty list is tried separately at the end of the test.
      if (!prev.nexts) prev.nexts = testfakes::listOf({});
      if (!next.prevs) next.prevs = testfakes::listOf({});
      prev.nexts->push_back(&next);
      next.prevs->push_back(&prev);
    }
    return plans;
  }

  std::vector<boost::shared_ptr<Step>> steps_;  // outlive the plans that list their pieces
  std::vector<boost::shared_ptr<aps::Resource>> resources_;
};

// Waits run from begin to begin: hour-long steps 90 minutes apart give -1.5, not -0.5. In the
// shared tail each head walks 1 + 1 hours, so the two together give -4. In the loop the link back
// to step 1 adds nothing to the 2 hours already walked. Where the middle step has no product, one
// of the two one-hour links counts.
TEST_F(InventoryKpi, SumsTheWaitsOfFinishedGoodsAlongEveryRoutingPath) {
  const KpiCase cases[] = {
      {"90 minutes between two steps", {{minutes(0), true, kFinished}, {minutes(90), true, kFinished}}, {{0, 1}}, -1.5},
      {"semi-finished goods are not counted",
       {{minutes(0), true, kSemi}, {minutes(90), true, kSemi}},
       {{0, 1}},
       0.0},
      {"a successor that begins first raises the figure",
       {{minutes(30), true, kFinished}, {minutes(0), true, kFinished}},
       {{0, 1}},
       0.5},
      {"whole seconds in single precision",
       {{minutes(0), true, kFinished}, {minutes(59) + seconds(59) + milliseconds(900), true, kFinished}},
       {{0, 1}},
       -static_cast<double>(3599.0f / 3600.0f)},
      {"two heads walk the shared tail twice",
       {{minutes(0), true, kFinished},
        {minutes(0), true, kFinished},
        {minutes(60), true, kFinished},
        {minutes(120), true, kFinished}},
       {{0, 2}, {1, 2}, {2, 3}},
       -4.0},
      {"a routing that loops back ends at the repeated step",
       {{minutes(0), true, kFinished}, {minutes(60), true, kFinished}, {minutes(120), true, kFinished}},
       {{0, 1}, {1, 2}, {2, 1}},
       -2.0},
      {"a step without product is passed through uncounted",
       {{minutes(0), true, kFinished}, {minutes(60), false, kFinished}, {minutes(120), true, kFinished}},
       {{0, 1}, {1, 2}},
       -1.0},
      {"nothing planned", {}, {}, 0.0},
  };
  for (const KpiCase& c : cases) {
    // Needs a name because calculate receives the address of the list.
    const auto solutions = plan(c);
    const algorithm::KPICalculator4InventoryMin kpi;
    EXPECT_DOUBLE_EQ(c.kpi, kpi.calculate({&solutions})) << c.what;
  }
  // Ties the computed expectation of the single precision case to a plain number: 59:59.9 loses
  // its fraction and becomes 3599 of 3600 seconds.
  EXPECT_NEAR(-0.99972, -static_cast<double>(3599.0f / 3600.0f), 1e-5);

  // a head whose predecessor list exists but is empty still heads its routing
  const auto solutions = plan(cases[0]);
  steps_[0]->prevs = testfakes::listOf({});
  EXPECT_DOUBLE_EQ(-1.5, algorithm::KPICalculator4InventoryMin().calculate({&solutions}));
}

// The name is accepted with a capital or a small first letter. Without settings the weight is 1.0,
// and an empty list of plans gives 0.
TEST(InventoryKpiSettings, IsCreatedByNameWithItsWeight) {
  auto& calculators = aps::Singleton<algorithm::KPIModules>::instance();
  const std::unique_ptr<algorithm::KPICalculator4Solution> weighted(
      calculators.createObj<algorithm::KPICalculator4Solution>("InventoryMinimization",
                                                               testsupport::parseJson(R"({"weight": 2.5})"), nullptr));
  EXPECT_EQ(2.5, weighted->weight);
  const std::unique_ptr<algorithm::KPICalculator4Solution> plain(
      calculators.createObj<algorithm::KPICalculator4Solution>("inventoryMinimization", Json::Value(), nullptr));
  EXPECT_EQ(1.0, plain->weight);
  const std::vector<boost::shared_ptr<aps::Solution>> none;
  EXPECT_EQ(0.0, plain->calculate({&none}));
}

}  // namespace
