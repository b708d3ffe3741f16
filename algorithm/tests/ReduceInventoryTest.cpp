// "reduceInventory": a tagged operation's predecessors are placed again by
// a separate solver; film-line predecessors stay, and a predecessor that
// cannot be placed again keeps its original placement.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "HandPlan.h"
#include "algorithm/module/ApsSolver4Rule.h"
#include "algorithm/strategies/postProcessors/PostProcessForReduceInventory.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/obj/Spec.h"
#include "objweave/ParseErrorException.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace algorithm_test {
namespace {

using algorithm::PostProcessForReduceInventory;
using testsupport::at;

// Puts the settings text in as the JSON value of the "reduceInventory" key and lets the
// POST_PROCESS register build the step. The cast yields a null pointer if the register makes
// another type, so the binding test asserts on the result before it uses it.
boost::shared_ptr<PostProcessForReduceInventory> reduceInventory(const std::string& settings) {
  return boost::dynamic_pointer_cast<PostProcessForReduceInventory>(
      aps::RegistersManager::createObj<boost::shared_ptr<aps::PostProcessForSchedule>>(
          aps::RegistersKey::POST_PROCESS, R"({"reduceInventory": )" + settings + "}"));
}

TEST(ReduceInventoryBinding, TagsAreRequiredAndTheBuiltInSolverPlansBackwards) {
  EXPECT_NE(std::string::npos, testsupport::thrownBy([] { reduceInventory("{}"); }).what.find("not found"));
  const auto step = reduceInventory(R"({"tags": ["pack"]})");
  ASSERT_TRUE(step);
  const auto solver = boost::dynamic_pointer_cast<algorithm::ApsSolver4Rule>(step->getSolver());
  ASSERT_TRUE(solver) << "no \"solver\": the built-in rule solver";
  // Both the parameter and its optional direction are checked first because the next line
  // dereferences them; a failed ASSERT leaves the test at once.
  ASSERT_TRUE(solver->getSchedulingParameter() && solver->getSchedulingParameter()->scheduleDirection);
  EXPECT_EQ(aps::DirectionEnum::Reverse, *solver->getSchedulingParameter()->scheduleDirection);
  // "tags" is present here, though empty, so the missing-key error tested above plays no part and
  // the exception comes from the unknown solver name.
  EXPECT_THROW(reduceInventory(R"({"tags": [], "solver": {"noSuchModule": {}}})"), objweave::ParseErrorException);
}

// A solver that does what the test tells it with the one backlog operation.
class ReduceInventoryProbeSolver : public PostProcessForReduceInventory::Solver {
 public:
  explicit ReduceInventoryProbeSolver(std::function<void(aps::Operation&)> act) : act_(std::move(act)) {}
  void processSpec(aps::ApsContext* context) override {
    // Counts calls of the solver, not operations, so a count of 0 shows that the step never handed
    // it any work.
    ++runs;
    for (aps::Operation* operation : context->getBacklogOperations()) act_(*operation);
  }
  int runs = 0;

 private:
  std::function<void(aps::Operation&)> act_;
};

// A predecessor with specs of its own.
class ReduceInventorySpecOperation : public fakes::HandSplitOperation {
 public:
  using HandSplitOperation::HandSplitOperation;
  const std::vector<aps::Spec*>& getSpecs() const override { return specs; }
  std::vector<aps::Spec*> specs;
};

// P (08:00-09:00) and F (a "膜系" predecessor, 09:00-10:00) feed T, tagged
// "pack" and placed 12:00-13:00.
class InventoryReduction : public testing::Test {
 protected:
  InventoryReduction() {
    unit = plan.unit(plan.order("W1"), "U1");
    p = predecessor("P", at(8), at(9));
    f = predecessor("F", at(9), at(10));
    film.name = "膜系";
    // The operation holds a bare pointer to the fixture's own spec, which the fixture keeps alive
    // for the whole test.
    f->specs.push_back(&film);
    t = plan.operation(unit, "T", 1);
    t->addTag("pack");
    t->setSchedule(plan.placement(t.get(), at(12), at(13)));
    // The routing is linked from both ends, so T knows P and F as predecessors and each of them
    // knows T as its successor.
    for (const auto& prev : {p, f}) {
      t->setPrev4Routing(prev.get());
      prev->setNext4Routing(t.get());
    }
  }

  boost::shared_ptr<ReduceInventorySpecOperation> predecessor(const std::string& id, boost::posix_time::ptime begin,
                                                              boost::posix_time::ptime end) {
    auto made = boost::make_shared<ReduceInventorySpecOperation>(id);
    made->setRecord(boost::make_shared<aps::OperationImpl>(id));
    made->setPlanUnit(unit);
    plan.placement(made.get(), begin, end)->setAssigned();
    return made;
  }

  // Runs the step with a probe solver that moves each operation to
  // [begin, end), or places nothing when `begin` is not a date.
  void run(const std::string& tags, boost::posix_time::ptime begin, boost::posix_time::ptime end) {
    // A new step and a new probe are made on each call, so `probe->runs` counts the latest run
    // only, while the placements carry over from one run to the next.
    auto step = reduceInventory(R"({"tags": )" + tags + "}");
    probe = boost::make_shared<ReduceInventoryProbeSolver>([this, begin, end](aps::Operation& op) {
      if (!begin.is_not_a_date_time()) plan.placement(&op, begin, end)->setAssigned();
    });
    // Must come before process(), as the step would otherwise plan with its built-in rule solver.
    step->setSolver(probe);
    EXPECT_EQ(kernel::Accepted, step->process(aps::PostProcessForSchedule::Parameter(t, t)));
  }

  // Gives the time of day as "08:00:00", or "-" when there is no schedule or the schedule has no
  // assigned resource.
  static std::string begins(const aps::Operation& op) {
    const auto& schedule = op.getSchedule();
    if (!schedule || schedule->getAssignedResources().empty()) return "-";
    return boost::posix_time::to_simple_string(schedule->beginTime().time_of_day());
  }

  HandPlan plan;
  boost::shared_ptr<aps::PlanUnit> unit;
  boost::shared_ptr<ReduceInventorySpecOperation> p, f;
  boost::shared_ptr<fakes::HandSplitOperation> t;
  aps::Spec film;
  boost::shared_ptr<ReduceInventoryProbeSolver> probe;
};

TEST_F(InventoryReduction, TaggedOperationsPullTheirPredecessorsButNotFilmOnes) {
  run(R"(["other"])", at(11), at(12));
  EXPECT_EQ("08:00:00 09:00:00", begins(*p) + " " + begins(*f)) << "untagged: nothing moves";
  EXPECT_EQ(0, probe->runs);

  // One matching tag among several is enough. The probe moves every operation it is given, so F
  // would also read 11:00 had it reached the solver's backlog.
  run(R"(["x", "pack"])", at(11), at(12));
  EXPECT_EQ("11:00:00 09:00:00", begins(*p) + " " + begins(*f)) << "\"膜系\" is kept";
  EXPECT_EQ(1, probe->runs);
  // The placement P had before the move stays available on the operation after a successful
  // replacement.
  EXPECT_TRUE(p->getOrignalSchedule());
}

TEST_F(InventoryReduction, AFailedOrEarlierReplacementRestoresTheOriginal) {
  testsupport::LogCapture log;
  // Default-constructed times are not dates, so the probe runs but places nothing, and P must come
  // back to 08:00.
  run(R"(["pack"])", boost::posix_time::ptime(), boost::posix_time::ptime());
  EXPECT_EQ("08:00:00", begins(*p));
  EXPECT_NE(std::string::npos, log.text().find("operation:P reassign failed"));

  // This time the probe does place P, at 06:00. That is before its original 08:00, so the step has
  // to undo a placement that succeeded. It builds on the run above having left P at 08:00.
  run(R"(["pack"])", at(6), at(7));
  EXPECT_EQ("08:00:00", begins(*p)) << "landing earlier defeats the purpose";
}

TEST_F(InventoryReduction, NoPredecessorsNothingToDo) {
  // Takes the predecessors from T alone; with a matching tag but nothing to pull, the solver is
  // not called.
  t->setPrev4Routings(nullptr);
  run(R"(["pack"])", at(11), at(12));
  EXPECT_EQ(0, probe->runs);
}

}  // namespace
}  // namespace algorithm_test
