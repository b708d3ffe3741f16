// The five optimisers of the local search on a real plan moved by the
// adjustment engine: which neighbours each one's walk names (every trial is
// refused by a validator that records the sequence the trial produced), when
// a walk makes no trial at all, and the trials their own scores keep.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForDueDate.h"
#include "algorithm/localOptimizer/optimizer/OptimizerForDueDate.h"
#include "algorithm/localOptimizer/optimizer/OptimizerForHasGapWithPrevOperation.h"
#include "algorithm/localOptimizer/optimizer/OptimizerForSwitchTask.h"
#include "algorithm/localOptimizer/optimizer/OptimizerForWaitingMaterial.h"
#include "algorithm/registers/OptimizerModules.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/SwitchDur.h"
#include "kernel/obj/WorkSchedule.h"
#include "objweave/JsonDecodeBinder.h"
#include "evaluation/ScoredPlan.h"
#include "optimizer/OptimizerPlant.h"
#include "optimizer/RecordedTrials.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"

namespace algorithm_test {
namespace {

using algorithm::OptimizerBase;

// Builds one optimiser kind ready for a walk: the settings are decoded into it first, then the
// validator is appended. It returns the base type, so the tests can drive different kinds through
// one pointer; the caller keeps its own shared pointer to the validator to read what was recorded.
template <class Kind>
std::unique_ptr<OptimizerBase> recordedKind(const std::string& settings,
                                            const boost::shared_ptr<algorithm::AdjustValidator>& validator) {
  auto made = std::make_unique<RecordedOptimizer<Kind>>();
  testsupport::decodeInto(testsupport::parseJson(settings), *made);
  made->addValidator(validator);
  return made;
}

// Matches the signature of recordedKind exactly, so that an instantiation for one kind can be
// stored in a table row as a plain function pointer. Changing one signature means changing the
// other.
typedef std::unique_ptr<OptimizerBase> (*RecordedKindMaker)(const std::string&,
                                                             const boost::shared_ptr<algorithm::AdjustValidator>&);

// One walk and what it must leave behind. An empty list of trials means the walk may not try
// anything, which is separate from renumbering: a walk can renumber the sequence and still make no
// trial.
struct OptimizerKindWalkRow {
  const char* scene;
  RecordedKindMaker kind;
  const char* operation;
  const char* settings;
  const char* locked;  // an operation locked once planned, "" for none
  bool changeoverTable;  // M1 holds one
  std::vector<std::string> trials;  // the sequence each trial produced
  bool renumbered;  // the sequence's priorities are 0, 1, ... afterwards
};

class OptimizerKindWalk : public OptimizerPlant {};

// Because the validator refuses each trial, no walk can end early on a success, so the recorded
// list shows its full reach. The order of the list matters as much as its content.
TEST_F(OptimizerKindWalk, EachKindNamesItsOwnNeighboursInOrder) {
  const RecordedKindMaker dueDate = recordedKind<algorithm::OptimizerForDueDate>;
  const RecordedKindMaker gap = recordedKind<algorithm::OptimizerForHasGapWithPrevOperation>;
  const RecordedKindMaker waiting = recordedKind<algorithm::OptimizerForWaitingMaterial>;
  const RecordedKindMaker change = recordedKind<algorithm::OptimizerForSwitchTask>;
  // Placing an operation behind its direct predecessor, or behind itself, gives back the same
  // sequence but still counts as a trial. For C_0 in the due date row, behind B_0 gives this
  // string, behind A_0 gives A_0 C_0 B_0 D_0, and at the start gives C_0 A_0 B_0 D_0.
  const std::string unmoved = "A_0 B_0 C_0 D_0";
  // Equal strings in a row stand for different neighbours. The switch walk of C_0 starts with two
  // unmoved results, behind itself and behind B_0. With B_0 locked there are again two, but the
  // second is behind A_0: B_0 keeps 09:00, so C_0 lands at 10:00 as before.
  const OptimizerKindWalkRow rows[] = {
      {"due date, first in its sequence: no trial", dueDate, "A_0", "{}", "", false, {}, false},
      {"due date: back to the head and once at the start, never forward", dueDate, "C_0", "{}", "", false,
       {unmoved, "A_0 C_0 B_0 D_0", "C_0 A_0 B_0 D_0"}, true},
      {"gap: back, then forward", gap, "B_0", "{}", "", false,
       {unmoved, "B_0 A_0 C_0 D_0", "A_0 C_0 B_0 D_0", "A_0 C_0 D_0 B_0"}, true},
      {"waiting, first in its sequence: no trial", waiting, "A_0", "{}", "", false, {}, false},
      {"waiting: behind itself, then each later one", waiting, "B_0", "{}", "", false,
       {unmoved, "A_0 C_0 B_0 D_0", "A_0 C_0 D_0 B_0"}, true},
      {"waiting, maxSearchCount 1: behind itself only", waiting, "B_0", R"({"maxSearchCount": 1})", "", false,
       {unmoved}, true},
      {"waiting, maxSearchCount 0: no trial", waiting, "B_0", R"({"maxSearchCount": 0})", "", false, {}, true},
      {"waiting: a locked later one is still a neighbour (the engine keeps it in place)", waiting, "C_0", "{}", "D_0",
       false, {unmoved, unmoved}, true},
      {"switch, first in its sequence: forward only, itself visited without a trial", change, "A_0", "{}", "", true,
       {"B_0 A_0 C_0 D_0", "B_0 C_0 A_0 D_0", "B_0 C_0 D_0 A_0"}, true},
      {"switch: behind itself, back to the head, then forward", change, "C_0", "{}", "", true,
       {unmoved, unmoved, "A_0 C_0 B_0 D_0", "A_0 B_0 D_0 C_0"}, true},
      {"switch, maxSearchCount 2: two visits a phase", change, "C_0", R"({"maxSearchCount": 2})", "", true,
       {unmoved, unmoved, "A_0 B_0 D_0 C_0"}, true},
      {"switch, maxSearchCount 0: no trial", change, "C_0", R"({"maxSearchCount": 0})", "", true, {}, true},
      {"switch, a locked earlier one is passed over", change, "C_0", "{}", "B_0", true,
       {unmoved, unmoved, "A_0 B_0 D_0 C_0"}, true},
      {"switch, the operation locked and not first: no trial", change, "C_0", "{}", "C_0", true, {}, true},
      {"switch, the operation locked and first: no trial", change, "A_0", "{}", "A_0", true, {}, true},
      {"switch without changeover table: no trial", change, "C_0", "{}", "", false, {}, false},
  };
  for (const OptimizerKindWalkRow& row : rows) {
    SCOPED_TRACE(row.scene);
    // A fresh context for each row keeps locks, priorities and the changeover table of one scene
    // out of the next.
    aps::ApsContext context;
    planAll(context);
    // Tests the first character, so "" skips the lock; the field must not be null.
    if (*row.locked) find(context, row.locked)->setStatus(aps::Operation::StatusEnum::locked);
    if (row.changeoverTable) resourceOf(context, "M1")->switchDur = boost::make_shared<aps::SwitchDur>(false);
    // 99 lies outside the positions 0 to 3, so a renumbered sequence can be told from one the walk
    // never touched.
    for (const char* id : {"A_0", "B_0", "C_0", "D_0"}) find(context, id)->setPriority(99);
    const auto recorder = boost::make_shared<TrialRecordingValidator>();
    const std::unique_ptr<OptimizerBase> optimizer = row.kind(row.settings, recorder);
    // Without weights this score is 0.0 for a placed operation, which is above the starting best
    // of -1.0. A best that is still -1.0 afterwards therefore shows that no trial was kept.
    HoursLateScore mean;
    double best = -1.0;
    // A named object rather than a temporary, so that it lives until the end of this iteration,
    // past the optimize call.
    const algorithm::MainResourcesLimit limit(resourceOf(context, "M1"));

    // Opened after planning, so the trial count below covers only lines logged from here on.
    testsupport::LogCapture log;
    EXPECT_FALSE(optimizer->optimize(find(context, row.operation), &context, &mean, best));
    EXPECT_EQ(row.trials, recorder->sequences);
    EXPECT_EQ(static_cast<int>(row.trials.size()), trials(log)) << "every trial reached the validator";
    EXPECT_EQ(-1.0, best);
    EXPECT_EQ("A_0 08:00 B_0 09:00 C_0 10:00 D_0 11:00", onResource(context, "M1")) << "every trial rolled back";
    EXPECT_EQ(std::vector<std::string>{}, checkPlan(context));
    // The position advances only in renumbered rows, because the conditional evaluates just the
    // chosen branch. There A_0 to D_0 must hold 0 to 3, following the original sequence and not
    // that of the last trial.
    int position = 0;
    for (const char* id : {"A_0", "B_0", "C_0", "D_0"}) {
      EXPECT_EQ(row.renumbered ? position++ : 99, find(context, id)->getPriority()) << id;
    }
  }
}

TEST_F(OptimizerKindWalk, TheGapOptimiserPreparesItsValidatorsForTheRunLikeTheOthers) {
  aps::ApsContext context;
  for (const RecordedKindMaker kind :
       {recordedKind<algorithm::OptimizerForHasGapWithPrevOperation>, recordedKind<algorithm::OptimizerForDueDate>,
        recordedKind<algorithm::OptimizerForWaitingMaterial>, recordedKind<algorithm::OptimizerForSwitchTask>}) {
    const auto recorder = boost::make_shared<TrialRecordingValidator>();
    // The optimiser is a temporary and is gone after this line; the count survives in the
    // recorder, which the test still owns.
    kind("{}", recorder)->init(&context);
    EXPECT_EQ(1, recorder->prepared);
  }
}

TEST_F(OptimizerKindWalk, RejectedTrialsLeaveTheRoutingBoundsTheScoresRead) {
  // Set before planning so that the orders carry it. 07:00 is an hour before the first begin on
  // M1, so a bound overwritten with a begin time, 08:00 to 11:00, could not pass for the original.
  for (const char* id : {"A", "B", "C", "D"}) recordExtras[id] = R"("earliestBeginTime": "2021-03-04 07:00:00")";
  aps::ApsContext context;
  planAll(context);
  const auto recorder = boost::make_shared<TrialRecordingValidator>();
  const std::unique_ptr<OptimizerBase> gap =
      recordedKind<algorithm::OptimizerForHasGapWithPrevOperation>("{}", recorder);
  HoursLateScore mean;
  double best = -1.0;
  const algorithm::MainResourcesLimit limit(resourceOf(context, "M1"));
  testsupport::LogCapture log;
  EXPECT_FALSE(gap->optimize(find(context, "C_0"), &context, &mean, best));
  EXPECT_EQ(4u, recorder->sequences.size()) << "back behind B_0, A_0 and at the start, forward behind D_0";
  for (const char* id : {"A_0", "B_0", "C_0", "D_0"}) {
    EXPECT_EQ(testsupport::timeOf("2021-03-04 07:00:00"), find(context, id)->getSchedule()->getEarlistBeginTime())
        << id << " after its copy was committed again";
  }
}

// D_0 must end by 11:30 on the first day; on M1 after A_0, B_0 and C_0 it
// ends at 12:00.
class DueDateMove : public OptimizerPlant {
 protected:
  // Puts the limit on order D before planning. D_0 then ends at 12:00 against 11:30, which is 30
  // minutes or 1800 seconds late.
  void planLate(aps::ApsContext& context) {
    recordExtras["D"] = R"("latestEndTime": "2021-03-04 11:30:00")";
    planAll(context);
  }

  // Creates the optimiser by its registered name, as configuration would, and adds no recording
  // validator, so trials here can be kept. The tests pass the name in different letter case, and
  // both spellings must find the same kind.
  static boost::shared_ptr<OptimizerBase> named(const std::string& name, const std::string& settings) {
    objweave::JsonDecodeBinder decoder;
    return boost::shared_ptr<OptimizerBase>(aps::Singleton<algorithm::OptimizerModules>::instance()
                                                .createObj<OptimizerBase>(name, testsupport::parseJson(settings),
                                                                          &decoder));
  }
};

TEST_F(DueDateMove, OneSwapRemovesTheLatenessAndRaisesTheMean) {
  aps::ApsContext context;
  planLate(context);
  aps::Operation* late = find(context, "D_0");
  const boost::shared_ptr<OptimizerBase> optimizer = named("OPTIMIZERFORDUEDATE", "{}");
  ASSERT_TRUE(optimizer);
  algorithm::EvaluationFunctionForDueDate lateness;
  double best = lateness.getScoreMean(context.getOriginalSubOperations(), &context);
  // The score is minus the seconds late, averaged over four operations: D_0 gives -1800 and the
  // other three 0, so the mean is -450.
  ASSERT_EQ(-1800.0 / 4, best);
  const algorithm::MainResourcesLimit limit(resourceOf(context, "M1"));

  // Must come before adjustable, which reads the stored earliest begin and does not refresh it.
  late->getSchedule()->updateForwardProperties();
  ASSERT_TRUE(optimizer->adjustable(late->shared_from_this())) << "it could start earlier than it does";
  testsupport::LogCapture log;
  // Behind B_0, D_0 runs from 10:00 to 11:00 and meets its limit, while C_0 moves to 11:00 and has
  // no limit to miss. The walk stops at this first gain, so behind A_0 is not tried.
  EXPECT_TRUE(optimizer->optimize(late, &context, &lateness, best));
  EXPECT_EQ(2, trials(log)) << "behind C_0 changes nothing; behind B_0 is kept";
  EXPECT_EQ("A_0 08:00 B_0 09:00 D_0 10:00 C_0 11:00", onResource(context, "M1"));
  EXPECT_EQ(0.0, best);
  // Scores the plan afresh, to show that the returned best describes the plan that was actually
  // left.
  EXPECT_EQ(0.0, lateness.getScoreMean(context.getOriginalSubOperations(), &context));
  EXPECT_EQ(std::vector<std::string>{}, checkPlan(context));
}

TEST_F(DueDateMove, OnlyAnOperationThatCouldStartEarlierIsAdjustableAsLastRefreshed) {
  aps::ApsContext context;
  planLate(context);
  const boost::shared_ptr<OptimizerBase> optimizer = named("optimizerForDueDate", "{}");
  aps::Operation* late = find(context, "D_0");
  aps::WorkSchedule* process = late->getSchedule()->getSchedule(aps::ScheduleTypeEnum::processSchedule);
  // Closes the distance between earliest and actual begin by hand. D_0 still ends after its limit,
  // so the refusal below shows that lateness alone does not make it adjustable.
  process->setEarlistBeginTime(late->getSchedule()->beginTime());
  EXPECT_FALSE(optimizer->adjustable(late->shared_from_this())) << "already at its earliest begin, late or not";
  late->getSchedule()->updateForwardProperties();
  EXPECT_TRUE(optimizer->adjustable(late->shared_from_this())) << "the refresh is the search's, the answer reads it";
}

// The neighbour rule of the switch-task and inventory-limit optimisers, on
// hand-made operations: what is locked, and whose product is compared.
TEST(ProductNeighbourRule, NothingLockedAndTheOperationsWorkOrderMakesTheReferencesProduct) {
  evaluationtest::ScoredPlan plan;
  // Gives each operation a work order of its own and then sets the product id, so operations with
  // equal products still belong to different orders. A match can only come from the product.
  const auto madeOf = [&](const std::string& id, const std::string& product) {
    const auto order = plan.order("WO-" + id, aps::Product::TypeEnum::FinishedProduct);
    order->product->productId = product;
    return boost::static_pointer_cast<aps::Operation>(plan.operation(id, plan.unit(order)));
  };
  const boost::shared_ptr<aps::Operation> own = madeOf("OWN", "P1");
  const boost::shared_ptr<aps::Operation> sameProduct = madeOf("SAME", "P1");
  const boost::shared_ptr<aps::Operation> otherProduct = madeOf("OTHER", "P2");
  const boost::shared_ptr<aps::Operation> lockedNeighbour = madeOf("LOCKED", "P1");
  lockedNeighbour->setStatus(aps::Operation::StatusEnum::locked);
  const boost::shared_ptr<aps::Operation> orderless = plan.operation("ORDERLESS");
  // Built with a product that is then removed, which leaves a work order whose product is null;
  // this differs from ORDERLESS, which has no work order at all.
  const boost::shared_ptr<aps::Operation> productless = madeOf("PRODUCTLESS", "P1");
  productless->getWorkOrder()->product.reset();

  // The product comparison is between reference and current: SAME against OWN is P1 with P1 and
  // swaps, OWN against OTHER is P1 with P2 and does not. The candidate counts only through its
  // lock. A missing order or product refuses the swap even when reference and current are the same
  // operation.
  const struct {
    const char* what;
    boost::shared_ptr<aps::Operation> candidate, reference, current;
    bool swaps;
  } rows[] = {
      {"an unlocked neighbour of the same operation", sameProduct, own, own, true},
      {"the neighbour's own product does not count", otherProduct, own, own, true},
      {"a locked neighbour", lockedNeighbour, own, own, false},
      {"a locked reference", sameProduct, lockedNeighbour, own, false},
      {"reference and current of other products", sameProduct, own, otherProduct, false},
      {"reference and current of one product", otherProduct, own, sameProduct, true},
      {"an operation without work order", sameProduct, orderless, orderless, false},
      {"a work order without product", sameProduct, productless, productless, false},
  };
  // Default-constructed with no settings decoded, since the rule depends only on the three
  // operations passed in.
  const algorithm::OptimizerForSwitchTask change;
  for (const auto& row : rows) {
    EXPECT_EQ(row.swaps, change.canSwap(row.candidate, row.reference, row.current)) << row.what;
  }
}

}  // namespace
}  // namespace algorithm_test
