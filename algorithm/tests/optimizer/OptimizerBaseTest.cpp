// The optimiser base: its settings, the walks over a resource's sequence, and
// the acceptance and rollback of a trial, on a real plan moved by the
// adjustment engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "algorithm/localOptimizer/validator/AdjustValidator.h"
#include "algorithm/registers/AdjustValidatorModules.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/OperationWrapper.h"
#include "kernel/obj/Solution.h"
#include "optimizer/OptimizerPlant.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/Thrown.h"

namespace algorithm_test {
namespace {

using algorithm::OptimizerBase;
using namespace testsupport::timenames;

// The walking optimiser with validators a test adds.
class ValidatedWalkingOptimizer : public WalkingOptimizer {
 public:
  // Appends to the inherited list that the settings also fill, so a test can add a validator that
  // has no registered name.
  void addValidator(const boost::shared_ptr<algorithm::AdjustValidator>& validator) {
    validators.push_back(validator);
  }
};

// Turns down every move whatever its parameter holds. Only the validator can then be the cause
// when a trial that raises both scores is rolled back.
class RefusingMoveValidator : public algorithm::AdjustValidator {
 public:
  bool validate(const Parameter&) const override { return false; }
};

// Adding a year follows Boost's month-end rule: 28 February 2023 is its month's last day and lands
// on 29 February 2024, while 29 February 2024 falls back to 28 February 2025. A sum beyond the
// year 9999 is clamped to the largest time, and the special values pass through unchanged.
TEST(OptimizerBaseFigures, TrialLimitIsAYearOnClampedToWhatCanBeRepresented) {
  const ptime last(boost::posix_time::max_date_time);
  const struct {
    ptime end;
    ptime limit;
  } rows[] = {
      {ptime(date(2021, 3, 4), hours(7)), ptime(date(2022, 3, 4), hours(7))},
      {ptime(date(2023, 2, 28), hours(1)), ptime(date(2024, 2, 29), hours(1))},  // a month's last day stays last
      {ptime(date(2024, 2, 29)), ptime(date(2025, 2, 28))},
      {ptime(date(9998, 12, 31), hours(23)), ptime(date(9999, 12, 31), hours(23))},
      {ptime(date(9999, 1, 1)), last},  // the default window end
      {ptime(boost::posix_time::not_a_date_time), ptime(boost::posix_time::not_a_date_time)},
      {ptime(boost::posix_time::pos_infin), ptime(boost::posix_time::pos_infin)},
  };
  for (const auto& row : rows) {
    // Unlike a floating NaN, a not_a_date_time compares equal to itself, so the special rows need
    // no check of their own. The streamed end names the failing row.
    EXPECT_EQ(row.limit, OptimizerBase::trialLimit(row.end)) << row.end;
  }
}

// The rows fit (before - after) / before * 100. From -4 to -2 that is -2 / -4, a gain of 50, and
// from -4 to -6 it is 2 / -4, a loss of 50. With 0 before, the sign of the difference decides: 0
// to -1 is 1 / 0, plus infinity.
TEST(OptimizerBaseFigures, GainIsTheShrinkOfTheMagnitudeInPercent) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double before;
    double after;
    double gain;
  } rows[] = {
      {-4, -2, 50}, {-4, -4, 0}, {-4, -6, -50},
      {10, 5, 50},   // a positive cost that shrinks is a gain too
      {0, -1, inf},  // from a best of exactly 0, IEEE arithmetic
      {0, 1, -inf},
  };
  for (const auto& row : rows) EXPECT_EQ(row.gain, OptimizerBase::relativeGain(row.before, row.after));
  // NaN is unequal even to itself, so 0 to 0 cannot be a row of the table above and is tested
  // apart.
  EXPECT_TRUE(std::isnan(OptimizerBase::relativeGain(0, 0))) << "not a number, which is no gain";
  // Every ordered comparison with NaN is false, so a caller that asks whether the gain is greater
  // than a threshold rejects this case without a special branch.
  EXPECT_FALSE(OptimizerBase::relativeGain(0, 0) > 0.0);
}

TEST(OptimizerBaseSettings, DefaultsValidatorsByNameOnlyWhileBoundAndTheOwnScorerFromTheSameObject) {
  WalkingOptimizer defaults;
  testsupport::decodeInto(testsupport::parseJson("{}"), defaults);
  EXPECT_EQ(10u, defaults.getMaxSearchCount());
  EXPECT_EQ(0.0, defaults.getMinIncrease());
  EXPECT_TRUE(defaults.getValidators().empty());
  // A null operation will do here, because with an empty validator list nothing looks at it.
  EXPECT_TRUE(defaults.adjustable(boost::shared_ptr<aps::Operation>())) << "no validator refuses";

  // Handed to the binder so that the test can look into the register after decoding and see
  // whether the validator names were taken out again.
  objweave::ClassRegister chain;
  WalkingOptimizer bound;
  // One object serves two readers: the optimiser takes its limits and validators from it, and its
  // own scorer takes "weights" from the same level.
  testsupport::decodeInto(testsupport::parseJson(R"({"maxSearchCount": 3, "minIncrease": 1.5,
      "validators": [{"AdjustableDateValidator": {"checkDates": false}}], "weights": {"D_0": 2}})"),
                          bound, false, &chain);
  EXPECT_EQ(3u, bound.getMaxSearchCount());
  EXPECT_EQ(1.5, bound.getMinIncrease());
  ASSERT_EQ(1u, bound.getValidators().size());
  EXPECT_TRUE(chain.getTable().empty()) << "the validator names leave the binder's register again";
  // The getter gives the scorer by its interface, so the cast proves the concrete type as well.
  // The assertion after it must stop the test, since a null pointer would be dereferenced next.
  const auto* own = dynamic_cast<const HoursLateScore*>(bound.getEvaluationFunction().get());
  ASSERT_NE(nullptr, own);
  EXPECT_EQ((std::map<std::string, double>{{"D_0", 2}}), own->weights);

  WalkingOptimizer unknown;
  testing::internal::CaptureStdout();
  // A validator name that nobody registered must fail the decoding, not be skipped, and the error
  // has to carry the name so that a wrong setting can be found.
  const std::string error = testsupport::thrownBy([&] {
    testsupport::decodeInto(testsupport::parseJson(R"({"validators": [{"noSuchValidator": {}}]})"), unknown);
  }).what;
  testing::internal::GetCapturedStdout();
  EXPECT_NE(std::string::npos, error.find("noSuchValidator")) << error;
}

// One walk of the walking optimiser from an operation of M1.
struct OptimizerWalkRow {
  const char* scene;
  const char* operation;
  const char* settings;  // the optimiser's, its own scorer's "weights" included
  const char* meanWeights;  // the search's scorer
  bool refuse;              // a validator refuses every move
  int trials;
  bool kept;
  const char* onM1;
  // Minus the weighted hours after 08:00, averaged over the four operations. With weight 1 on D_0,
  // a start at 11:00 gives -3 / 4 = -0.75, at 10:00 -0.5 and at 09:00 -0.25.
  double best;  // the search's mean afterwards
};

class OptimizerWalk : public OptimizerPlant {};

const char* const kUnmovedOptimizerM1 = "A_0 08:00 B_0 09:00 C_0 10:00 D_0 11:00";

TEST_F(OptimizerWalk, WalksTryTheirNeighboursAndKeepOnlyWhatEveryTestAccepts) {
  // The walk back from D_0 tries it after C_0, B_0 and A_0 and then with no neighbour, four trials
  // in all. The first leaves it in place and gains nothing. With weight 1 the second moves it to
  // 10:00 and is kept. With minIncrease 50 that step, -0.75 to -0.5, is only 33.3 percent and is
  // rolled back, while the third, -0.75 to -0.25, is 66.7 percent and stays. A_0 has nothing
  // before it, so its three trials go forward, after B_0, C_0 and D_0.
  const OptimizerWalkRow rows[] = {
      {"maxSearchCount 0: one trial back, none forward", "D_0", R"({"maxSearchCount": 0})", "{}", false, 1, false,
       kUnmovedOptimizerM1, 0.0},
      {"first in its sequence: no trial back", "A_0", "{}", "{}", false, 3, false, kUnmovedOptimizerM1, 0.0},
      {"last in its sequence: back to the head and once without neighbour, none forward", "D_0", "{}", "{}", false, 4,
       false, kUnmovedOptimizerM1, 0.0},
      {"own score and mean rise: kept", "D_0", R"({"weights": {"D_0": 1}})", R"({"D_0": 1})", false, 2, true,
       "A_0 08:00 B_0 09:00 D_0 10:00 C_0 11:00", -0.5},
      {"own score equal, mean rises: rolled back", "D_0", "{}", R"({"D_0": 1})", false, 4, false, kUnmovedOptimizerM1,
       -0.75},
      {"a gain not above minIncrease is rolled back", "D_0", R"({"minIncrease": 50, "weights": {"D_0": 1}})",
       R"({"D_0": 1})", false, 3, true, "A_0 08:00 D_0 09:00 B_0 10:00 C_0 11:00", -0.25},
      {"a refusing validator rolls back what every score likes", "D_0", R"({"weights": {"D_0": 1}})", R"({"D_0": 1})",
       true, 4, false, kUnmovedOptimizerM1, -0.75},
  };
  for (const OptimizerWalkRow& row : rows) {
    SCOPED_TRACE(row.scene);
    // Each row plans afresh, because a kept trial would change the sequence the next row starts
    // from.
    aps::ApsContext context;  // the default window ends on 9999-01-01
    planAll(context);
    ValidatedWalkingOptimizer optimizer;
    testsupport::decodeInto(testsupport::parseJson(row.settings), optimizer);
    if (row.refuse) optimizer.addValidator(boost::make_shared<RefusingMoveValidator>());
    HoursLateScore mean;
    testsupport::decodeInto(testsupport::parseJson(std::string(R"({"weights": )") + row.meanWeights + "}"), mean);
    // The search starts from the mean of the unmoved plan. optimize takes it by reference and
    // raises it when a trial is kept, so it is both an input and a result.
    double best = mean.getScoreMean(context.getOriginalSubOperations(), &context);
    // Has to exist before the first trial and live until the last: it gives the operations of M1
    // the saved schedules a rollback returns to. Without it a trial throws, as
    // ATrialNeedsACheckpointForEveryOperationItMayMove shows.
    const algorithm::MainResourcesLimit limit(resourceOf(context, "M1"));

    testsupport::LogCapture log;
    EXPECT_EQ(row.kept, optimizer.optimize(find(context, row.operation), &context, &mean, best));
    EXPECT_EQ(row.trials, trials(log));
    EXPECT_EQ(row.onM1, onResource(context, "M1"));
    EXPECT_EQ("", onResource(context, "M2"));
    // Exact comparison is sound here, since the expected means are quarters and binary floating
    // point holds those without rounding.
    EXPECT_EQ(row.best, best);
    EXPECT_EQ(std::vector<std::string>{}, checkPlan(context));
  }
}

TEST_F(OptimizerWalk, AKeptTrialLogsTheOldBestFirstAndARolledBackOneCountsItsOperations) {
  aps::ApsContext context;
  planAll(context);
  WalkingOptimizer optimizer;
  testsupport::decodeInto(testsupport::parseJson(R"({"weights": {"D_0": 1}})"), optimizer);
  HoursLateScore mean;
  mean.weights = {{"D_0", 1}};
  // The true mean of the unmoved plan, D_0 three hours late over four operations, so the logged
  // old score is a real one.
  double best = -0.75;
  const algorithm::MainResourcesLimit limit(resourceOf(context, "M1"));
  testsupport::LogCapture log;
  ASSERT_TRUE(optimizer.optimize(find(context, "D_0"), &context, &mean, best));
  std::vector<std::string> own;
  for (const std::string& line : infos(log)) {
    // The prefixes stand for "current adjustment", "rollback begins", "rollback ends" and "local
    // optimisation". Other lines logged on the way, such as those of the adjustment engine, are
    // left out.
    for (const char* prefix : {"当前调整", "开始回退", "结束回退", "局部优化"}) {
      // rfind with position 0 can match only at the start of the line, which makes it a prefix
      // test.
      if (line.rfind(prefix, 0) == 0) own.push_back(line);
    }
  }
  // Two trials in order: D_0 after C_0 changes nothing and is rolled back, then D_0 after B_0 is
  // kept. Only the kept one writes the score line, with -0.75 as the old score and -0.5 as the new
  // one.
  EXPECT_EQ((std::vector<std::string>{"当前调整任务:4", "当前调整结束", "开始回退工序!回退工序数量:4", "结束回退工序!",
                                      "当前调整任务:4", "当前调整结束", "局部优化原始评分为:-0.75,当前评分为:-0.5"}),
            own);
  // The kept placements are the checkpoints now.
  for (const char* id : {"A_0", "B_0", "C_0", "D_0"}) {
    const aps::Operation& operation = *find(context, id);
    // The kept trial swapped C_0 and D_0, so checkpoints left from before it would still say 10:00
    // and 11:00 and fail here. A later rollback would then undo the accepted move.
    EXPECT_EQ(operation.getSchedule()->beginTime(), operation.getOrignalSchedule()->beginTime()) << id;
  }
}

TEST_F(OptimizerWalk, ARejectedTrialLeavesItsOperationsAsTheyWere) {
  aps::ApsContext context;
  planAll(context);
  // What a trial may touch beside the placement itself. The values are copied out, so a change
  // made in place on the operation cannot alter the expectation too.
  struct Before {
    ptime begin;
    std::unordered_set<utility::TimeSlot::Tag> tags;
    aps::Operation::StatusEnum::Type status;
    ptime earliest;
    // Compared as a pointer, so the rollback must give back the same object and not an equal time.
    boost::shared_ptr<ptime> extra;
    ptime lastStart;
    std::set<std::string> lastResources;
  };
  std::map<std::string, Before> before;
  const boost::shared_ptr<ptime> extra = boost::make_shared<ptime>(testsupport::onDay(1, 0));
  // Only B_0 gets an extra earliest start, which covers both a set value and operations where the
  // test sets none.
  find(context, "B_0")->setExtraEarlistStart(extra);
  for (const char* id : {"A_0", "B_0", "C_0", "D_0"}) {
    aps::Operation& operation = *find(context, id);
    auto last = boost::make_shared<aps::IOperation::LastScheduleInfo>();
    last->processStart = testsupport::onDay(1, 3);
    last->resourceIds = {"M1"};
    operation.setLastScheduledInfo(last);
    // processStart and resourceIds are stored by value, because the operation was handed the very
    // object that last points to.
    before[id] = {operation.getSchedule()->beginTime(), operation.getBreakLimitTags(), operation.getStatus(),
                  operation.getOriginalEarliestStart(),
                  dynamic_cast<aps::OperationWrapper&>(operation).getExtraEarlistStart(), last->processStart,
                  last->resourceIds};
  }
  // Own score equal: the move of D_0 to the start is made and rolled back.
  WalkingOptimizer optimizer;
  testsupport::decodeInto(testsupport::parseJson(R"({"maxSearchCount": 0})"), optimizer);
  HoursLateScore mean;
  // The scorer has no weights and gives 0, which beats -1. The mean would therefore accept the
  // move, and only the equal own score turns it down.
  double best = -1;
  const algorithm::MainResourcesLimit limit(resourceOf(context, "M1"));
  const OptimizerBase::OperationWithContainer located = optimizer.getOperationInfo(find(context, "D_0"));
  std::vector<aps::Operation*> sequence;
  // The sequence holds bare pointers; located keeps the owning ones and has to outlive the call.
  for (const auto& operation : *located.operations) sequence.push_back(operation.get());
  // An empty neighbour stands for the head of the sequence, so the trial order is D_0 A_0 B_0 C_0
  // and all four operations move.
  EXPECT_FALSE(optimizer.adjust(located.operation, boost::shared_ptr<aps::Operation>(), &context, sequence, best, &mean));
  EXPECT_EQ(-1, best);
  EXPECT_EQ(kUnmovedOptimizerM1, onResource(context, "M1"));
  EXPECT_EQ(std::vector<std::string>{}, checkPlan(context));
  for (const auto& entry : before) {
    SCOPED_TRACE(entry.first);
    aps::Operation& operation = *find(context, entry.first);
    EXPECT_EQ(entry.second.begin, operation.getSchedule()->beginTime());
    EXPECT_EQ(entry.second.tags, operation.getBreakLimitTags()) << "no frozen tag left behind";
    EXPECT_EQ(entry.second.status, operation.getStatus());
    EXPECT_EQ(entry.second.earliest, operation.getOriginalEarliestStart());
    EXPECT_EQ(entry.second.extra, dynamic_cast<aps::OperationWrapper&>(operation).getExtraEarlistStart());
    EXPECT_EQ(entry.second.lastStart, operation.getLastScheduledInfo()->processStart);
    EXPECT_EQ(entry.second.lastResources, operation.getLastScheduledInfo()->resourceIds);
  }
}

// A rejected trial puts back only the run it re-planned: here D_0 after B_0
// re-plans from the earlier anchor, B_0, so B_0, D_0 and C_0, and A_0 ahead
// of them keeps the very placement object it had. The resource's free time ends as
// it began, and the rollback's line still counts the whole sequence.
TEST_F(OptimizerWalk, ARejectedTrialPutsBackOnlyTheRunItReplanned) {
  aps::ApsContext context;
  planAll(context);
  WalkingOptimizer optimizer;
  testsupport::decodeInto(testsupport::parseJson(R"({"maxSearchCount": 0})"), optimizer);
  HoursLateScore mean;
  double best = -1;
  aps::Resource* m1 = resourceOf(context, "M1");
  const algorithm::MainResourcesLimit limit(m1);
  const OptimizerBase::OperationWithContainer located = optimizer.getOperationInfo(find(context, "D_0"));
  std::vector<aps::Operation*> sequence;
  for (const auto& operation : *located.operations) sequence.push_back(operation.get());
  // Held, so that a copy could not take its address.
  const boost::shared_ptr<aps::OperationSchedule> ahead = find(context, "A_0")->getSchedule();
  // The free time only: the operations' lines carry the placing order of
  // the last list-solver run, which a trial leaves as it placed them.
  const auto freeTime = [m1] {
    // The text before the label is cut off. If the label were missing, substr would throw on npos,
    // so the test could not pass by comparing two empty strings.
    const std::string summary = m1->getCurentSolution()->dumpSummaryInfo(true);
    return summary.substr(summary.find("availableTime:"));
  };
  const std::string freeBefore = freeTime();

  testsupport::LogCapture log;
  // The trial order is A_0 B_0 D_0 C_0. find returns a bare pointer, while the neighbour is passed
  // as a shared one, hence shared_from_this.
  EXPECT_FALSE(optimizer.adjust(located.operation, find(context, "B_0")->shared_from_this(), &context, sequence,
                                best, &mean));
  EXPECT_EQ(kUnmovedOptimizerM1, onResource(context, "M1"));
  EXPECT_EQ(ahead, find(context, "A_0")->getSchedule()) << "not taken off";
  EXPECT_EQ(freeBefore, freeTime());
  EXPECT_EQ(std::vector<std::string>{}, checkPlan(context));
  const std::vector<std::string> lines = infos(log);
  // Four is the length of the sequence passed in, although only three operations were planned
  // again, so the number does not measure the work done.
  EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "开始回退工序!回退工序数量:4"));
}

// Several optimisers name the operation itself as the first neighbour, also
// for the first operation of a resource: it stays where it is.
TEST_F(OptimizerWalk, ATrialAfterTheOperationItselfLeavesItInPlace) {
  // A_0 has no predecessor to anchor on and B_0 has one, so both cases of naming the operation
  // itself are covered.
  for (const char* id : {"A_0", "B_0"}) {
    SCOPED_TRACE(id);
    aps::ApsContext context;
    planAll(context);
    WalkingOptimizer optimizer;
    testsupport::decodeInto(testsupport::parseJson("{}"), optimizer);
    HoursLateScore mean;
    double best = -1;
    const algorithm::MainResourcesLimit limit(resourceOf(context, "M1"));
    const OptimizerBase::OperationWithContainer located = optimizer.getOperationInfo(find(context, id));
    std::vector<aps::Operation*> sequence;
    for (const auto& operation : *located.operations) sequence.push_back(operation.get());
    testing::internal::CaptureStdout();
    EXPECT_FALSE(optimizer.adjust(located.operation, located.operation, &context, sequence, best, &mean));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(kUnmovedOptimizerM1, onResource(context, "M1"));
    EXPECT_EQ(std::vector<std::string>{}, checkPlan(context));
  }
}

// No MainResourcesLimit is created here, on purpose: that is the one thing missing compared with
// the other trials.
TEST_F(OptimizerWalk, ATrialNeedsACheckpointForEveryOperationItMayMove) {
  aps::ApsContext context;
  planAll(context);
  WalkingOptimizer optimizer;
  HoursLateScore mean;
  double best = -1;
  testsupport::decodeInto(testsupport::parseJson("{}"), optimizer);
  const OptimizerBase::OperationWithContainer located = optimizer.getOperationInfo(find(context, "D_0"));
  std::vector<aps::Operation*> sequence;
  for (const auto& operation : *located.operations) sequence.push_back(operation.get());
  const std::string error = testsupport::thrownBy([&] {
    // D_0 after A_0 would be an ordinary move. The error names A_0, the first operation of the
    // sequence, and not the one being moved.
    optimizer.adjust(located.operation, located.operations->front(), &context, sequence, best, &mean);
  }).what;
  EXPECT_EQ("optimizer: operation:A_0 has no saved schedule to roll a trial back to", error);
  EXPECT_EQ(kUnmovedOptimizerM1, onResource(context, "M1")) << "refused before the plan changed";
}

TEST_F(OptimizerWalk, StepsAndRangesFollowTheSequence) {
  aps::ApsContext context;
  planAll(context);
  WalkingOptimizer optimizer;
  testsupport::decodeInto(testsupport::parseJson("{}"), optimizer);
  // Not const, because next and prev move the position held inside it.
  OptimizerBase::OperationWithContainer located = optimizer.getOperationInfo(find(context, "B_0"));
  ASSERT_EQ(4u, located.operations->size());
  EXPECT_EQ("B_0", (*located.position)->getId());
  const OptimizerBase::ForwardRange forward = optimizer.getIteratorRange(located);
  EXPECT_EQ("B_0", forward.operation->getId());
  // Three steps fit B_0 itself, C_0 and D_0. A range that began at the follower would have only
  // two.
  EXPECT_EQ(3, forward.end - forward.begin);
  EXPECT_EQ(forward.begin, optimizer.getNextOperation(forward, located.operation));
  const OptimizerBase::ReverseRange reverse = optimizer.getReverseIteratorRange(located);
  EXPECT_TRUE(reverse.begin == reverse.end) << "empty in the base";

  // The copy takes its own position, so walking it back to the head leaves located at B_0, and the
  // next step there still gives C_0.
  OptimizerBase::OperationWithContainer copy = located;
  EXPECT_EQ("A_0", copy.prev()->getId());
  EXPECT_FALSE(copy.prev()) << "no place before the first";
  EXPECT_EQ("C_0", located.next()->getId()) << "copies walk on their own";
  EXPECT_EQ("D_0", located.next()->getId());
  EXPECT_FALSE(located.next());
  // Asked a second time, since stepping past the end must keep giving an empty pointer and not run
  // on beyond the sequence.
  EXPECT_FALSE(located.next());
}

}  // namespace
}  // namespace algorithm_test
