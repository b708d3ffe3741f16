// The plan figures the greedy solver scores candidates by, over small
// hand-made plans: larger is better for each of them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "RoutingFake.h"
#include "algorithm/kpi/solution/KPICalculators4Plan.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/WorkOrder.h"
#include "testsupport/Times.h"

namespace {

using namespace testsupport::timenames;
using testsupport::at;

class DueStep : public testfakes::RoutedOperation {
 public:
  using RoutedOperation::RoutedOperation;
  ptime due;
  std::vector<boost::shared_ptr<aps::Operation>> parts;
  ptime getEarlistDueDate() const override { return due; }
  const std::vector<boost::shared_ptr<aps::Operation>>& getSplittedOperations() const override { return parts; }
};

// Steps placed as process pieces on resources of their own making; each
// plan lists the pieces a case gives it (one piece may sit in two plans).
class PlanKpi : public testing::Test {
 protected:
  DueStep& step(const ptime& begin, const time_duration& length, const ptime& due = ptime()) {
    auto made = boost::make_shared<DueStep>("S" + std::to_string(steps_.size()));
    made->due = due;
    auto piece = boost::make_shared<aps::ProcessSchedule>(length);
    piece->setTimeBlock(aps::Schedule::Block(begin, begin + length, 1));
    made->schedule = boost::make_shared<aps::OperationSchedule>(made.get());
    made->schedule->processSchedule(piece.get());
    piece->setOperation(made.get());
    piece->setOperationSchedule(made->schedule);
    steps_.push_back(made);
    pieces_.push_back(piece);
    return *made;
  }
  // A plan holding the pieces of the given steps.
  void plan(const std::vector<int>& stepIndexes) {
    auto resource = boost::make_shared<aps::Resource>(false);
    resource->resourceId = "R" + std::to_string(resources_.size());
    resource->subTaskTypes = {objweave::EnumHelper<aps::ScheduleTypeEnum>(aps::ScheduleTypeEnum::processSchedule)};
    resource->availableTimes = aps::Schedule::Block(at(0), at(0) + days(2), 1);
    resource->init(true);
    for (int index : stepIndexes) {
      EXPECT_TRUE(resource->getCurentSolution()->addSchedule(pieces_[index].get(), false));
    }
    resources_.push_back(resource);
    plans_.push_back(resource->getCurentSolution());
  }
  algorithm::KPICalculator4Solution::Parameter parameter() {
    algorithm::KPICalculator4Solution::Parameter p;
    p.solutions = &plans_;
    p.resources = &resources_;
    p.context = &context_;
    p.workOrders = &orders_;
    return p;
  }
  // A work order whose one plan unit lists the given steps.
  void order(const std::vector<int>& stepIndexes) {
    auto made = boost::make_shared<aps::WorkOrder>();
    auto unit = boost::make_shared<aps::PlanUnit>();
    for (int index : stepIndexes) unit->operations.push_back(steps_[index]);
    made->planUnits.push_back(unit);
    orders_.push_back(made);
  }

  std::vector<boost::shared_ptr<DueStep>> steps_;
  std::vector<boost::shared_ptr<aps::ProcessSchedule>> pieces_;
  std::vector<boost::shared_ptr<aps::Resource>> resources_;
  std::vector<boost::shared_ptr<aps::Solution>> plans_;
  std::vector<boost::shared_ptr<aps::WorkOrder>> orders_;
  aps::ApsContext context_;
};

TEST_F(PlanKpi, TardinessIsMinusTheLateHoursOfEachOperationOnce) {
  const algorithm::KPICalculator4DueDateSatisfyMax kpi;
  EXPECT_EQ(0.0, kpi.calculate(parameter()));
  EXPECT_TRUE(std::signbit(kpi.calculate(parameter()))) << "no plans scores -0.0";

  step(at(8), hours(1), at(7) + minutes(30));  // ends 90 minutes late
  step(at(9), hours(1), at(10));               // on time
  step(at(10), hours(1));                      // no due date
  plan({0, 1});
  plan({0, 2});  // the late step in a second plan counts once
  EXPECT_DOUBLE_EQ(-1.5, kpi.calculate(parameter()));
}

TEST_F(PlanKpi, LeadTimeIsMinusTheWorkOrderSpans) {
  const algorithm::KPICalculator4LeadTimeMin kpi;
  step(at(8), hours(1));
  step(at(9) + minutes(30), hours(1));
  step(at(8), hours(1));  // never placed in a plan
  DueStep& parent = step(at(8), hours(1));  // split into the first two, placed instead of it
  parent.parts = {steps_[0], steps_[1]};
  plan({0, 1});
  plan({1});  // a schedule in two plans counts once
  order({0, 1});
  order({3});  // held through its parts
  order({});   // no operations: adds nothing
  EXPECT_DOUBLE_EQ(-5.0, kpi.calculate(parameter()));

  // an order with an operation the plan lacks counts from the sentinel to the plan's last end
  order({0, 2});
  const ptime sentinel(boost::gregorian::date(1990, 1, 1), time_duration(1, 1, 1));
  const long long seconds = 5 * 3600 + (at(10) + minutes(30) - sentinel).total_seconds();
  EXPECT_DOUBLE_EQ(-static_cast<double>(static_cast<float>(seconds) / 3600.0f),
                   kpi.calculate(parameter()));
}

TEST_F(PlanKpi, RatiosCountBusyTimeOverOccupiedSpansPerPlan) {
  const algorithm::KPICalculator4MinimizeIdleTime idle;
  const algorithm::KPICalculator4ResourceUtilizationMax utilization;
  EXPECT_EQ(0.0, idle.calculate(parameter())) << "no plans";
  EXPECT_EQ(0.0, utilization.calculate(parameter())) << "no plans";

  step(at(8), hours(2));
  plan({0});
  EXPECT_DOUBLE_EQ(1.0, idle.calculate(parameter()));
  context_.schedulingParameter->beginTime = at(6);
  EXPECT_DOUBLE_EQ(0.5, utilization.calculate(parameter()));

  // the first piece in a second plan counts there too: (2 + 3) busy over (2 + 5) span
  step(at(12), hours(1));
  plan({0, 1});
  EXPECT_DOUBLE_EQ(5.0 / 7.0, idle.calculate(parameter()));
}

TEST_F(PlanKpi, SubSecondSpansCountAsOneSecond) {
  step(at(8), milliseconds(400));
  plan({0});
  EXPECT_EQ(0.0, algorithm::KPICalculator4MinimizeIdleTime().calculate(parameter()));
}

}  // namespace
