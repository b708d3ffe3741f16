// The optimiser base's cloned re-planning: copies of a group re-planned on
// copied plans by the rule solver, the walks that grow the group, and
// `autoAdjust`, on a real plan that must come out untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <boost/function.hpp>

#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionWithWeight.h"
#include "algorithm/localOptimizer/validator/AdjustValidator.h"
#include "fakes/SwitchPlant.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/obj/Solution.h"
#include "optimizer/OptimizerPlant.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/Thrown.h"

namespace algorithm_test {
namespace {

using algorithm::OptimizerBase;

class CloningRefusingValidator : public algorithm::AdjustValidator {
 public:
  // Refuses whatever it is given, so an empty plan can be traced to the validators and not to the
  // solver.
  bool validate(const Parameter&) const override { return false; }
};

// Walks backward from the operation to the head of its sequence, which the
// base leaves empty.
class CloningOptimizer : public WalkingOptimizer {
 public:
  // A reverse iterator points one place before its base. Built from the position after the
  // operation, the range therefore starts with the operation itself and then runs to the head of
  // the sequence. The container is copied into the range first, and both ends are taken from that
  // copy.
  ReverseRange getReverseIteratorRange(const OperationWithContainer& located) const override {
    ReverseRange range;
    range.container = located;
    range.begin = ReversePosition(std::next(range.container.position));
    range.end = range.container.operations->rend();
    range.operation = located.operation;
    return range;
  }
  void refuseEveryMove() { validators.push_back(boost::make_shared<CloningRefusingValidator>()); }
};

class OptimizerCloning : public OptimizerPlant {
 protected:
  void SetUp() override {
    OptimizerPlant::SetUp();
    planAll(context);
    // Binding empty settings gives the optimiser its defaults; tests that need other limits bind
    // their own object.
    testsupport::decodeInto(testsupport::parseJson("{}"), optimizer);
  }

  // These are the real operations of the fixture's context, in the order given, not copies. That
  // order matters, because the group is planned in it.
  OptimizerBase::OperationList live(const std::vector<std::string>& ids) {
    OptimizerBase::OperationList operations;
    for (const std::string& id : ids) operations.push_back(find(context, id)->shared_from_this());
    return operations;
  }

  // Every live placement (the object, its pieces and their times) and every
  // live plan (its revision, which any change of its free time renews, and
  // the pieces it lists).
  static std::vector<std::string> stateOf(const aps::ApsContext& of) {
    // Addresses are part of the text, so a placement taken away and put back as an equal new
    // object counts as a change. An unplaced operation shows a null pointer and no pieces. Two
    // states can be compared only within one process run.
    std::vector<std::string> state;
    for (const aps::Operation* operation : of.getAllOperations()) {
      std::ostringstream line;
      line << operation->getId() << " " << operation->getSchedule().get();
      if (const auto& schedule = operation->getSchedule()) {
        line << " " << schedule->mainResource()->resource()->resourceId;
        for (const aps::WorkSchedule* piece : schedule->getWorkSchedules()) {
          line << " " << piece << " " << piece->beginTime() << "-" << piece->endTime();
        }
      }
      state.push_back(line.str());
    }
    for (const auto& resource : of.resources) {
      std::ostringstream line;
      line << resource->resourceId << " r" << resource->getCurentSolution()->getRevision();
      for (const aps::Schedule* listed : resource->getCurentSolution()->getAllSchedules()) line << " " << listed;
      state.push_back(line.str());
    }
    return state;
  }
  std::vector<std::string> liveState() const { return stateOf(context); }

  // "id resource hh:mm" of each copy, in list order.
  static std::string placed(const OptimizerBase::OperationList& copies) {
    // A copy without a placement shows its id alone. The time is cut to hours and minutes, so
    // "08:00:00" gives "08:00", and the date is not shown.
    std::string text;
    for (const auto& copy : copies) {
      text += (text.empty() ? "" : " ") + copy->getId();
      if (const auto& schedule = copy->getSchedule()) {
        text += " " + schedule->mainResource()->resource()->resourceId + " " +
                boost::posix_time::to_simple_string(schedule->beginTime().time_of_day()).substr(0, 5);
      }
    }
    return text;
  }

  // The map is sorted by id, so the text does not tell in which order the operations were added.
  static std::string ids(const OptimizerBase::OperationsById& operations) {
    std::string text;
    for (const auto& entry : operations) text += (text.empty() ? "" : ",") + entry.first;
    return text;
  }

  template <class Run>
  auto quietly(Run run) -> decltype(run()) {
    testing::internal::CaptureStdout();
    // The destructor ends the capture after the result has been made, also when `run` throws.
    // Google Test allows one stdout capture at a time, so one left open would break the next call.
    struct Release {
      ~Release() { testing::internal::GetCapturedStdout(); }
    } release;
    return run();
  }

  aps::ApsContext context;
  CloningOptimizer optimizer;
};

TEST_F(OptimizerCloning, APlanOfCopiesLeavesTheLivePlanAndTheBacklogAsTheyWere) {
  // Without `exchange` the group is planned in list order; with it, the operation at `position`
  // first changes places with the last one. For four operations and position 1 that gives A_0,
  // D_0, C_0, B_0, so D_0 takes 09:00 and B_0 11:00. A group of one, or a position on the last
  // operation, gives an empty list.
  const struct {
    const char* scene;
    std::vector<std::string> group;
    bool exchange;
    int position;
    const char* planned;
  } rows[] = {
      {"one operation is never planned", {"A_0"}, true, 0, ""},
      {"a position with no operation after it", {"A_0", "B_0"}, false, 1, ""},
      {"in list order", {"A_0", "B_0", "C_0"}, false, 0, "A_0 M1 08:00 B_0 M1 09:00 C_0 M1 10:00"},
      {"two copies swap", {"A_0", "B_0"}, true, 0, "B_0 M1 08:00 A_0 M1 09:00"},
      {"the first and the last change places", {"A_0", "B_0", "C_0", "D_0"}, true, 0,
       "D_0 M1 08:00 B_0 M1 09:00 C_0 M1 10:00 A_0 M1 11:00"},
      {"the one at the position and the last", {"A_0", "B_0", "C_0", "D_0"}, true, 1,
       "A_0 M1 08:00 D_0 M1 09:00 C_0 M1 10:00 B_0 M1 11:00"},
      {"the rest of the plan stays where it was", {"B_0", "C_0"}, true, 0, "C_0 M1 09:00 B_0 M1 10:00"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.scene);
    const std::vector<std::string> before = liveState();
    // The solver plans what is in the backlog, so the group has to go through it. An unrelated
    // entry placed here beforehand shows that the old content is put back.
    context.backlogOperations = live({"D_0"});
    // Read again for each row, because a row that really plans leaves another strategy behind in
    // the shared scheduling parameter.
    const auto ranking = context.schedulingParameter->sortStrategyForResource;
    const OptimizerBase::OperationList copies = quietly(
        [&] { return optimizer.generatorSolution(live(row.group), &context, {}, row.exchange, row.position); });
    EXPECT_EQ(row.planned, placed(copies));
    // Same id but another object: a result pointing at live operations could change the live plan.
    for (const auto& copy : copies) EXPECT_NE(find(context, copy->getId()), copy.get()) << "a copy";
    EXPECT_EQ(before, liveState());
    EXPECT_EQ(live({"D_0"}), context.backlogOperations);
    if (copies.empty()) {
      EXPECT_EQ(ranking, context.schedulingParameter->sortStrategyForResource) << "no run, nothing installed";
    } else {
      EXPECT_NE(ranking, context.schedulingParameter->sortStrategyForResource) << "\"lastScheduled\" stays";
    }
  }
}

TEST_F(OptimizerCloning, APlanThatFailsACheckIsEmpty) {
  // X takes longer than M1 is ever open.
  aps::ApsContext late;
  plan(late, {{"A", {"M1"}}, {"X", {"M1"}}});
  // A_0 alone would fit, but a group that cannot be placed as a whole gives no partial result.
  EXPECT_EQ("", placed(quietly([&] {
              return optimizer.generatorSolution(
                  {find(late, "A_0")->shared_from_this(), find(late, "X")->shared_from_this()}, &late, {}, false, 0);
            })));

  // These two operations can be planned in this order, so here the empty result is the validator's
  // doing. The validator stays in the fixture's optimiser for the rest of the test.
  optimizer.refuseEveryMove();
  EXPECT_EQ("", placed(quietly([&] {
              return optimizer.generatorSolution(live({"A_0", "B_0"}), &context, {}, false, 0);
            })));
}

TEST_F(OptimizerCloning, DuplicateIdsAnEmptyGroupAndAPositionBeforeTheFirstAreErrorsNamingThem) {
  const std::vector<std::string> before = liveState();
  // Copies are kept by id, so a second operation with the same id would hide the first; the repeat
  // is reported instead.
  OptimizerBase::OperationList twice = live({"A_0", "A_0"});
  EXPECT_EQ("optimizer: the planned operations name operation:A_0 twice",
            testsupport::thrownBy([&] { OptimizerBase::getNewOperations(twice, {}); }).what);
  // The two position errors are separate cases: an empty group leaves nothing to plan whatever the
  // position, while a negative position in a filled group fails at the exchange, where it would
  // index before the first element.
  EXPECT_EQ("optimizer: no operation to re-plan (position -2)", testsupport::thrownBy([&] {
              optimizer.generatorSolution({}, &context, {}, false, -2);
            }).what);
  EXPECT_EQ("optimizer: no operation at position -1 to exchange with the last of 2", testsupport::thrownBy([&] {
              optimizer.generatorSolution(live({"A_0", "B_0"}), &context, {}, true, -1);
            }).what);
  EXPECT_EQ(before, liveState());
}

TEST_F(OptimizerCloning, KnownCopiesStayPlacedOnThePlansOfTheNewOnes) {
  // The swap puts the copies elsewhere than their live originals, B_0 at 08:00 and A_0 at 09:00,
  // so the two can be told apart later.
  const OptimizerBase::OperationList first =
      quietly([&] { return optimizer.generatorSolution(live({"A_0", "B_0"}), &context, {}, true, 0); });
  ASSERT_EQ("B_0 M1 08:00 A_0 M1 09:00", placed(first));
  OptimizerBase::OperationsById known;
  for (const auto& copy : first) known[copy->getId()] = copy;

  // C_0 and D_0 are planned around the known copies, not around A_0 and B_0.
  OptimizerBase::OperationList second =
      quietly([&] { return optimizer.generatorSolution(live({"C_0", "D_0"}), &context, known, false, 0); });
  EXPECT_EQ("C_0 M1 10:00 D_0 M1 11:00", placed(second));
  // Read through the placement of a new copy, so this is the copied plan of M1 and not the live
  // one.
  const std::vector<aps::Schedule*> listed = second.front()->getSchedule()->mainResource()->getSolution()->getAllSchedules();
  // Compares operations by address, since a live operation and its copy share an id.
  const auto lists = [&](const aps::Operation& operation) {
    return std::any_of(listed.begin(), listed.end(),
                       [&](const aps::Schedule* piece) { return piece->getOperation() == &operation; });
  };
  EXPECT_TRUE(lists(*known.at("A_0")) && lists(*known.at("B_0")));
  // The copied plan holds the known copies in place of live A_0 and B_0, not beside them;
  // otherwise their hours would be taken twice. Live C_0 has made way for its planned copy.
  EXPECT_FALSE(lists(*find(context, "A_0")) || lists(*find(context, "B_0")) || lists(*find(context, "C_0")));

  // The result joins the planned operations with the known ones. The planned ones are taken over
  // as the same objects, while the known ones are copied once more, so that the earlier group
  // keeps its own placements.
  const OptimizerBase::OperationsById grown = OptimizerBase::getNewOperations(second, known);
  EXPECT_EQ("A_0,B_0,C_0,D_0", ids(grown));
  EXPECT_EQ(second.front(), grown.at("C_0")) << "the planned ones themselves";
  for (const char* id : {"A_0", "B_0"}) {
    SCOPED_TRACE(id);
    const aps::Operation& copy = *grown.at(id);
    EXPECT_NE(known.at(id).get(), &copy) << "known operations are copied again";
    ASSERT_TRUE(copy.getSchedule());
    EXPECT_EQ(known.at(id)->getSchedule()->beginTime(), copy.getSchedule()->beginTime());
    // The copied placement must point back to the new copy, not to the operation it was copied
    // from.
    EXPECT_EQ(&copy, copy.getSchedule()->getOperation());
    // Old and new copies have to share one solution object, or a later plan would not see the
    // hours taken by the others.
    EXPECT_EQ(grown.at("C_0")->getSchedule()->mainResource()->getSolution(),
              copy.getSchedule()->mainResource()->getSolution())
        << "on the plan the new copies stand on";
  }
}

TEST_F(OptimizerCloning, WalksAskTheDecisionWithEachPlanAndStopAtAKnownOperationOrAfterMaxSearchCount) {
  // The first call comes before any planning, with the known ids and no tails. Then the group
  // grows by one neighbour at a time. A group of one is not planned and makes no call, but it
  // counts as a trial: with maxSearchCount 2 the trials are {A_0} and {A_0, B_0}. With C_0 known
  // the walk from A_0 stops there, so C_0 is still in the tail as well.
  const struct {
    const char* scene;
    bool backward;
    const char* from;
    const char* settings;
    std::vector<std::string> known;
    // Counted from 0, where call 0 is the one before any plan. An answer of true ends the walk at
    // once and is what the walk returns.
    int acceptAt;  // the call the decision answers true to; -1 never
    bool result;
    std::vector<std::string> calls;  // "known ids|tail ids" of each call
  } rows[] = {
      {"forward to the end", false, "A_0", "{}", {}, -1, false,
       {"|", "A_0,B_0|C_0,D_0", "A_0,B_0,C_0|D_0", "A_0,B_0,C_0,D_0|"}},
      {"after maxSearchCount trials, the group of one counted", false, "A_0", R"({"maxSearchCount": 2})", {}, -1,
       false, {"|", "A_0,B_0|C_0,D_0"}},
      {"at the first known operation", false, "A_0", "{}", {"C_0"}, -1, false, {"C_0|", "A_0,B_0,C_0|C_0,D_0"}},
      {"taken as it is", false, "A_0", "{}", {}, 0, true, {"|"}},
      {"taken with the first plan", false, "B_0", "{}", {}, 1, true, {"|", "B_0,C_0|D_0"}},
      {"backward to the head, tails in sequence order", true, "D_0", "{}", {}, -1, false,
       {"|", "C_0,D_0|A_0,B_0", "B_0,C_0,D_0|A_0", "A_0,B_0,C_0,D_0|"}},
      {"the base's backward range is empty", true, "base", "{}", {}, -1, false, {"|"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.scene);
    CloningOptimizer backToTheHead;
    // Has no backward range of its own, so the row named "base" uses the empty one of the base
    // class and makes the first call and no other. That row starts at D_0.
    WalkingOptimizer plain;
    const bool base = std::string(row.from) == "base";
    OptimizerBase& walker = base ? static_cast<OptimizerBase&>(plain) : backToTheHead;
    testsupport::decodeInto(testsupport::parseJson(row.settings), walker);
    const std::string from = base ? "D_0" : row.from;
    OptimizerBase::OperationsById known;
    // The live operations themselves serve as known ones; they are placed, which the decision
    // below checks for each planned entry.
    for (const std::string& id : row.known) known[id] = find(context, id)->shared_from_this();
    const std::vector<std::string> before = liveState();
    std::vector<std::string> calls;
    // The decision gets the caller's own context and starting operation, not the copies the plan
    // was made on. Each call is noted as text, with the tail ids in the order their ranges give
    // them.
    const OptimizerBase::Decision decide = [&](const OptimizerBase::OperationWithContainer& located,
                                               aps::ApsContext* given, const OptimizerBase::OperationsById& planned,
                                               const OptimizerBase::TailRanges& tails) {
      EXPECT_EQ(&context, given);
      EXPECT_EQ(from, located.operation->getId());
      std::string tail;
      for (const auto& range : tails) {
        for (auto at = range.begin; at != range.end; ++at) tail += (tail.empty() ? "" : ",") + (*at)->getId();
      }
      for (const auto& entry : planned) EXPECT_TRUE(entry.second->getSchedule()) << entry.first << " placed";
      calls.push_back(ids(planned) + "|" + tail);
      // The call has just been added, so size - 1 is its index. It is never negative, so -1
      // matches no call.
      return static_cast<int>(calls.size()) - 1 == row.acceptAt;
    };
    const OptimizerBase::OperationWithContainer located = walker.getOperationInfo(find(context, from));
    const bool taken = quietly([&] {
      return row.backward ? walker.generatorBackwardSolution(located, &context, known, {}, decide)
                          : walker.generatorForewardSolution(located, &context, known, {}, decide);
    });
    EXPECT_EQ(row.result, taken);
    EXPECT_EQ(row.calls, calls);
    // Even a plan that was taken stays on the copies; putting it into the live plan is left to the
    // decision.
    EXPECT_EQ(before, liveState());
  }
}

TEST_F(OptimizerCloning, AnEmptyDecisionIsABadFunctionCall) {
  const OptimizerBase::OperationWithContainer located = optimizer.getOperationInfo(find(context, "A_0"));
  // The decision is asked before anything is planned, so an empty function fails on the first call
  // with Boost's own exception, which the walk lets through.
  EXPECT_THROW(optimizer.generatorForewardSolution(located, &context, {}, {}, OptimizerBase::Decision()),
               boost::bad_function_call);
}

TEST_F(OptimizerCloning, TailsArePlannedAsOneGroupInRangeOrder) {
  const OptimizerBase::OperationWithContainer c = optimizer.getOperationInfo(find(context, "C_0"));
  const OptimizerBase::OperationWithContainer a = optimizer.getOperationInfo(find(context, "A_0"));
  OptimizerBase::ForwardRange justA = optimizer.getIteratorRange(a);
  // The range from A_0 runs to the end of the sequence; cutting it after one element keeps B_0
  // out, and C_0 and D_0 from being named twice.
  justA.end = std::next(justA.begin);
  const std::vector<std::string> before = liveState();
  // Around B_0, which stays where it is.
  EXPECT_EQ("C_0 M1 08:00 D_0 M1 10:00 A_0 M1 11:00", placed(quietly([&] {
              return optimizer.processTailOperations({optimizer.getIteratorRange(c), justA}, &context, {});
            })));
  // The limit of one operation holds for the joined ranges too: a single operation and no range at
  // all both give an empty list.
  EXPECT_EQ("", placed(optimizer.processTailOperations({justA}, &context, {}))) << "one operation";
  EXPECT_EQ("", placed(optimizer.processTailOperations({}, &context, {})));
  EXPECT_EQ(before, liveState());
}

TEST_F(OptimizerCloning, AutoAdjustAddsThePlannedCopiesAndLeavesEveryLivePlacementAsItWas) {
  const std::vector<std::string> before = liveState();
  OptimizerBase::OperationsWithScore record;
  // An arbitrary mark: planning adds copies to the record but does not score them, so the value
  // must still be there after each success.
  record.score = 7.0;

  // An empty list is refused like a failed plan but leaves the record alone, whereas a failure,
  // shown at the end, clears it.
  EXPECT_FALSE(optimizer.autoAdjust({}, &context, record));
  EXPECT_EQ(7.0, record.score) << "an empty list changes nothing";

  // After A_0 and B_0, which stay where they are.
  EXPECT_TRUE(quietly([&] { return optimizer.autoAdjust(live({"C_0", "D_0"}), &context, record); }));
  EXPECT_EQ("C_0 M1 10:00 D_0 M1 11:00", placed(record.operations));
  EXPECT_EQ("C_0,D_0", ids(record.operationsById));
  EXPECT_EQ(7.0, record.score);

  // The recorded copies are the known ones of the next plan.
  EXPECT_TRUE(quietly([&] { return optimizer.autoAdjust(live({"B_0", "A_0"}), &context, record); }));
  // The new copies are added behind the earlier ones. With C_0 and D_0 known at 10:00 and 11:00,
  // the hours from 08:00 are free, and B_0 and A_0 take them in list order.
  EXPECT_EQ("C_0 M1 10:00 D_0 M1 11:00 B_0 M1 08:00 A_0 M1 09:00", placed(record.operations));
  EXPECT_EQ("A_0,B_0,C_0,D_0", ids(record.operationsById));
  EXPECT_EQ(before, liveState());

  // A single operation cannot be planned, and that counts as a failure: everything recorded so far
  // is dropped and the score falls to the minimum, so the record cannot win a comparison with half
  // a plan.
  EXPECT_FALSE(quietly([&] { return optimizer.autoAdjust(live({"A_0"}), &context, record); }));
  EXPECT_TRUE(record.operations.empty());
  EXPECT_TRUE(record.operationsById.empty());
  EXPECT_EQ(algorithm::EvaluationFunctionWithWeight::MIN_SCORE, record.score);
  EXPECT_EQ(before, liveState());
}

// Operations of M1 with a half-hour setup before every neighbour, which the
// switch pieces of a copy placed beside a live placement would change.
TEST_F(OptimizerCloning, SwitchOversOfLiveNeighboursStayAsTheyWere) {
  // The calculator is one object for the whole process, so the old one must come back even when
  // the ASSERT below leaves the test early. The destructor of `restore` sees to that.
  const boost::shared_ptr<aps::ISwitchingTimeCalculator> saved = aps::CalculatorMgr::instance().switchingTimeCalculator;
  const auto fixed = boost::make_shared<fakes::FixedSwitchCalculator>();
  fixed->answer->second.dur = boost::posix_time::minutes(30);
  aps::CalculatorMgr::instance().switchingTimeCalculator = fixed;
  struct Restore {
    boost::shared_ptr<aps::ISwitchingTimeCalculator> saved;
    ~Restore() { aps::CalculatorMgr::instance().switchingTimeCalculator = saved; }
  } restore{saved};

  aps::ApsContext switching;
  std::vector<std::string> records;
  for (const char* id : {"A", "B", "C", "D"}) records.push_back(op(id, on({"M1"})));
  load(switching, records, {"A", "B", "C", "D"});
  // Each resource is told that it has setup and cleanup pieces and gets its own switch-over
  // object, so that the solver plans them with the fixed half hour.
  for (const auto& resource : switching.resources) {
    for (auto type : {aps::ScheduleTypeEnum::setupSchedule, aps::ScheduleTypeEnum::cleanupSchedule}) {
      resource->subTaskTypes.insert(objweave::EnumHelper<aps::ScheduleTypeEnum>(type));
    }
    resource->dynamicSetupandCleanupDurationLogic = aps::Resource::Max;
    resource->switchDur = boost::make_shared<aps::SwitchDur>(false);
  }
  const auto solver = module<algorithm::ApsSolver4Rule>("solver4Rule", std::string(R"({"schedulingParameter": )") +
                                                                           kSolverParameter + "}");
  quietly([&] { solver->processSpec(&switching); });
  // B_0 ends at 10:00 and half an hour later C_0 begins; C_0 ends at 11:30 and D_0 begins at
  // 12:00. Without these gaps there would be no switch pieces for the rest of the test to watch.
  ASSERT_EQ("A_0 08:00 B_0 09:00 C_0 10:30 D_0 12:00", onResource(switching, "M1"));

  const std::vector<std::string> before = stateOf(switching);
  // B_0 and D_0 have the live C_0 between them; C_0 and D_0 come right after the live B_0. In both
  // groups a copy is placed next to an operation that is not copied.
  for (const std::vector<std::string>& group :
       {std::vector<std::string>{"B_0", "D_0"}, std::vector<std::string>{"C_0", "D_0"}}) {
    // Whether a copy finds time beside a live switch piece is not asked here.
    OptimizerBase::OperationsWithScore record;
    OptimizerBase::OperationList operations;
    for (const std::string& id : group) operations.push_back(find(switching, id)->shared_from_this());
    // The result is ignored on purpose, since a refusal is as good as a plan here. What counts is
    // the state after it, which includes the address and times of each live switch piece and the
    // revision of each plan.
    quietly([&] { return optimizer.autoAdjust(operations, &switching, record); });
    EXPECT_EQ(before, stateOf(switching));
  }
}

}  // namespace
}  // namespace algorithm_test
