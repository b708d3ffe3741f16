// The clean-in-place step and its two rule kinds: the rule file, the order
// of rules and their resets, the counter and duration rules on a hand-made
// plan, and that a refused placement leaves the run state as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <log4cplus/loglevel.h>

#include "HandPlan.h"
#include "algorithm/QuexalKeys.h"
#include "algorithm/strategies/postProcessors/CIPProcessors.h"
#include "algorithm/strategies/postProcessors/StrategyForCIPSplit.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/Spec.h"
#include "kernel/obj/TimeBlock4FixedDur.h"
#include "objweave/EnumHelper.h"
#include "objweave/ParseErrorException.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDirTest.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace algorithm_test {
namespace {

using algorithm::StrategyForCIPSplit;
using boost::posix_time::hours;
using boost::posix_time::minutes;
using boost::posix_time::ptime;
using testsupport::at;

// CipBench::order gives an order one spec for each name, and the test on changed specs varies them
// one by one. A name the counter rule does not compare would therefore fail there.
const char* const kCipSpecNames[] = {"产品类型", "品牌组", "品牌", "口味", "子口味"};

// A plan on one machine M1 open `open` to `close`, taking process and
// cleanup pieces, with work orders whose specs the test names.
class CipBench {
 public:
  CipBench(const std::string& inputFolder, ptime open, ptime close) {
    const boost::shared_ptr<aps::Resource>& machine = plan.machine();
    machine->subTaskTypes = {objweave::EnumHelper<aps::ScheduleTypeEnum>(aps::ScheduleTypeEnum::processSchedule),
                             objweave::EnumHelper<aps::ScheduleTypeEnum>(aps::ScheduleTypeEnum::cleanupSchedule)};
    // The calendar and the piece types are set before init(true). `close` also limits the
    // cleanings: one that would run past it has no time to go to, which the test of refused
    // placements relies on.
    machine->availableTimes = aps::Resource::Block(open, close, 1);
    machine->init(true);
    plan.context.resources.push_back(machine);
    plan.context.inputFolder = inputFolder;
  }

  // A work order with the five compared specs, each "a" unless `changed`
  // names one to hold "b" (or, with `drop`, to be missing).
  boost::shared_ptr<aps::WorkOrder> order(const std::string& id, const std::string& changed = "", bool drop = false) {
    const boost::shared_ptr<aps::WorkOrder> made = plan.order(id);
    for (const char* name : kCipSpecNames) {
      // An empty `changed` matches no name, so by default all five specs hold "a" and any two such
      // orders count as alike.
      if (changed == name && drop) continue;
      specs_.emplace_back(new aps::Spec());
      specs_.back()->name = name;
      specs_.back()->key = "PRODUCT_STOCK_POINT";
      specs_.back()->value = changed == name ? "b" : "a";
      // The order stores bare pointers while the bench owns the specs. Each sits in its own
      // allocation, so growth of the vector does not move it, but the bench has to outlive every
      // use of its orders.
      made->spec.push_back(specs_.back().get());
    }
    // piece() finds the plan unit by this id. An order must be created before its first piece, or
    // the lookup there throws.
    units_[id] = plan.unit(made, "U" + id);
    return made;
  }

  // A piece of a new operation of `order`, processed [begin, end) with a
  // zero-length cleanup after it and a setup that occupies no time at all,
  // not on the plan yet.
  boost::shared_ptr<aps::Operation> piece(const std::string& order, const std::string& id, double quantity, ptime begin,
                                          ptime end) {
    const auto parent = plan.operation(units_.at(order), id, quantity);
    const boost::shared_ptr<aps::Operation> made =
        plan.placedPiece(parent, id + "-1", quantity, begin, end,
                         boost::posix_time::time_duration(boost::posix_time::not_a_date_time), minutes(0));
    made->setPlanUnit(units_.at(order));
    // Every piece that occupies the machine names it, as the engine's do.
    cleanup(made)->assign2Resource(plan.machine().get());
    const auto setup = aps::TBQ_SharedNew<aps::SetupSchedule>(minutes(0));
    made->getSchedule()->setupSchedule(setup.get());
    return made;
  }

  // Runs only the step under test. What it changes in its state stays open until the test calls
  // makeEffective() to keep it or rollback() to drop it, and the piece enters the machine's plan
  // only through commit().
  kernel::ProcessStatus run(StrategyForCIPSplit& step, const boost::shared_ptr<aps::Operation>& placed) {
    return step.process(aps::PostProcessForSchedule::Parameter(placed->getParentOperationPtr(), placed));
  }

  // Enters the placement's pieces on the machine's plan.
  void commit(const boost::shared_ptr<aps::Operation>& placed) {
    // Call it after run() has accepted the piece, so that the next piece finds this one as its
    // predecessor. A failed assertion here leaves commit() only; the calling test goes on.
    ASSERT_TRUE(plan.machine()->getCurentSolution()->addSchedule(placed->getSchedule().get(), false));
  }

  static aps::WorkSchedule* process(const boost::shared_ptr<aps::Operation>& placed) {
    return placed->getSchedule()->getSchedule(aps::ScheduleTypeEnum::processSchedule);
  }
  static aps::WorkSchedule* cleanup(const boost::shared_ptr<aps::Operation>& placed) {
    return placed->getSchedule()->getSchedule(aps::ScheduleTypeEnum::cleanupSchedule);
  }
  // Every piece carries a zero-length cleanup from the start, so its presence says nothing. The
  // mark is the extra entry the step leaves under the CIP key.
  static bool cleaned(const boost::shared_ptr<aps::Operation>& placed) {
    return cleanup(placed) && !cleanup(placed)->getExtra(Quexal::CIP_KEY::CIP).isNull();
  }

  HandPlan plan;

 private:
  std::vector<std::unique_ptr<aps::Spec>> specs_;
  std::map<std::string, boost::shared_ptr<aps::PlanUnit>> units_;
};

// Counts its resets and decides nothing.
class CipCountingProcessor : public StrategyForCIPSplit::CIPProcessor {
 public:
  // Neither the schedule nor the settings are read by this class, so both are left empty.
  CipCountingProcessor() : CIPProcessor(boost::shared_ptr<aps::Schedule>(), Json::Value()) {}
  void reset() override { ++resets; }
  int process(const Parameter&, const bool&) override { return 2; }
  bool needResetCip(const Parameter&) override { return false; }
  int resets = 0;
};

class CipSplitTest : public testsupport::TempDirTest {
 protected:
  // One machine's rules, as the file writes them.
  void rules(const std::string& continuousInfo) {
    // `continuousInfo` is the JSON list of rules, pasted in as it stands. Write it before
    // step.init(), which reads the file.
    writeFile(tempDir() + "/resourceCIPs.json", R"([{"resourceId": "M1", "continuousInfo": )" + continuousInfo + "}]");
  }
  // `rule` is the position after sorting by priority, not the position in the file. A missing
  // machine or rule throws instead of giving a misleading zero.
  unsigned long counter(const StrategyForCIPSplit& step, std::size_t rule = 0) const {
    return step.getRules().at("M1").at(rule).processor->getState().counter;
  }
};

TEST_F(CipSplitTest, RulesAreUsedByPriorityAndAResourceListedTwiceKeepsBoth) {
  // The two entries for M1 carry the priorities 3, 1 and 2, 4. Neither replaces the other, and the
  // joined list must come out as 1, 2, 3, 4.
  writeFile(tempDir() + "/resourceCIPs.json",
            R"([{"resourceId": "M1", "continuousInfo": [{"count": 1, "priority": 3}, {"count": 1, "priority": 1}]},
                {"resourceId": "M1", "continuousInfo": [{"count": 1, "priority": 2}, {"priority": 4}]}])");
  CipBench bench(tempDir(), at(0), at(23));
  StrategyForCIPSplit step;
  step.init(&bench.plan.context);
  const StrategyForCIPSplit::CIPs& list = step.getRules().at("M1");
  ASSERT_EQ(4u, list.size());
  std::vector<int> priorities;
  for (const auto& rule : list) priorities.push_back(rule.priority);
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), priorities);
  // Such a rule stays in the list with an empty processor, so code walking the rules has to check
  // the pointer first.
  EXPECT_FALSE(list[3].processor) << "neither \"continuousDur\" nor \"count\": no processor, skipped";
}

TEST_F(CipSplitTest, AResetFromAPriorityOnSparesTheKeptRuleAndPriorityZeroResetsNothing) {
  StrategyForCIPSplit::CIPs list(4);
  // Sorted, with 2 appearing twice, so that one of two equal rules can be the one that is spared.
  const int priorities[] = {1, 2, 2, 5};
  std::vector<boost::shared_ptr<CipCountingProcessor>> counting;
  for (std::size_t i = 0; i < list.size(); ++i) {
    counting.push_back(boost::make_shared<CipCountingProcessor>());
    list[i].priority = priorities[i];
    list[i].processor = counting.back();
  }
  // Both calls work on the same counters. Had priority 0 meant "from 0 on", this first one would
  // already have added a reset to all four.
  StrategyForCIPSplit::resetCIP(list, 0, nullptr);
  // Index 0 lies below priority 2 and index 1 is the kept rule, so only indexes 2 and 3 are reset,
  // giving 0, 0, 1, 1.
  StrategyForCIPSplit::resetCIP(list, 2, counting[1].get());
  std::vector<int> resets;
  for (const auto& processor : counting) resets.push_back(processor->resets);
  EXPECT_EQ((std::vector<int>{0, 0, 1, 1}), resets);
}

TEST_F(CipSplitTest, AMissingFileIsLoggedAndEveryPlacementAccepted) {
  CipBench bench(tempDir(), at(0), at(23));
  bench.order("O");
  // The capture has to be in place before init(), where the error is logged.
  testsupport::LogCapture log;
  StrategyForCIPSplit step;
  step.init(&bench.plan.context);
  EXPECT_TRUE(log.contains(log4cplus::ERROR_LOG_LEVEL, "资源清洗消毒文件:" + tempDir() + "/resourceCIPs.json不存在！"))
      << log.text();
  // Without rules no machine has anything to check, so the piece goes through; a missing file does
  // not stop planning.
  EXPECT_EQ(kernel::Accepted, bench.run(step, bench.piece("O", "P", 10, at(8), at(9))));
}

TEST_F(CipSplitTest, AMalformedFileIsAnErrorNamingIt) {
  // The spec entry is an empty object without its "name". Unlike a missing file, a malformed one
  // throws, and the message must give both the file and the key.
  writeFile(tempDir() + "/resourceCIPs.json", R"([{"resourceId": "M1", "continuousInfo": [{"specs": [{}]}]}])");
  CipBench bench(tempDir(), at(0), at(23));
  StrategyForCIPSplit step;
  const testsupport::Thrown thrown = testsupport::thrownBy([&] { step.init(&bench.plan.context); });
  EXPECT_TRUE(thrown.as<objweave::ParseErrorException>()) << thrown.type;
  EXPECT_NE(std::string::npos, thrown.what.find("resourceCIPs.json")) << thrown.what;
  EXPECT_NE(std::string::npos, thrown.what.find("name")) << thrown.what;
}

TEST_F(CipSplitTest, ACounterCleansAfterTheThirdLikeOperationAndCountsAgainFromOne) {
  rules(R"([{"count": 3, "changeDur": "01:00:00", "changeType": "CIP3", "priority": 1}])");
  CipBench bench(tempDir(), at(0), at(23));
  bench.order("O");
  StrategyForCIPSplit step;
  step.init(&bench.plan.context);
  // The fourth piece starts at 12 and not at 11, because the cleaning after the third one occupies
  // 11:00 to 12:00.
  const int begins[] = {8, 9, 10, 12};
  // The count stays at 3 once the cleaning is placed and falls back only when the next piece
  // arrives, which then counts as the first.
  const unsigned long counts[] = {1, 2, 3, 1};
  const bool cleans[] = {false, false, true, false};
  for (int i = 0; i < 4; ++i) {
    const auto placed = bench.piece("O", "P" + std::to_string(i), 10, at(begins[i]), at(begins[i] + 1));
    ASSERT_EQ(kernel::Accepted, bench.run(step, placed)) << i;
    // Order matters in this loop: run() computes the new count, makeEffective() keeps it, and
    // commit() puts the piece on the plan for the next round.
    step.makeEffective();
    EXPECT_EQ(counts[i], counter(step)) << i;
    EXPECT_EQ(cleans[i], CipBench::cleaned(placed)) << i;
    bench.commit(placed);
    if (!cleans[i]) continue;
    EXPECT_EQ(at(begins[i] + 1), CipBench::cleanup(placed)->beginTime());
    EXPECT_EQ(at(begins[i] + 2), CipBench::cleanup(placed)->endTime());
    // The rule gives a single "changeType", but the entry on the cleanup holds lists; the category
    // is filled in although the rule does not mention it.
    const Json::Value info = CipBench::cleanup(placed)->getExtra(Quexal::CIP_KEY::CIP);
    EXPECT_EQ("counter", info["type"].asString());
    EXPECT_EQ("01:00:00", info["durForCIP"].asString());
    EXPECT_EQ("CIP3", info["changeTypes"][0].asString());
    EXPECT_EQ("CLEANING_DISINFECTION", info["changeCategorys"][0].asString());
  }
}

TEST_F(CipSplitTest, AChangeOfAnyComparedSpecRestartsTheCount) {
  rules(R"([{"count": 3, "changeDur": "01:00:00", "priority": 1}])");
  for (const char* name : kCipSpecNames) {
    for (bool drop : {false, true}) {
      // Five names, each changed or missing, make ten cases. Bench and step are new in each, so no
      // count carries over; only the rule file is shared.
      CipBench bench(tempDir(), at(0), at(23));
      bench.order("O");
      bench.order("N", name, drop);
      StrategyForCIPSplit step;
      step.init(&bench.plan.context);
      for (int i = 0; i < 2; ++i) {
        const auto placed = bench.piece("O", "P" + std::to_string(i), 10, at(8 + i), at(9 + i));
        // No makeEffective() here: the count already advances with run(), as the 2 below shows.
        bench.run(step, placed);
        bench.commit(placed);
      }
      ASSERT_EQ(2u, counter(step));
      const auto changed = bench.piece("N", "Q", 10, at(10), at(11));
      // A third like piece would have reached 3 and brought a cleaning. The differing spec starts
      // the count at 1 instead, so none follows, and a spec that is absent weighs the same as one
      // with another value.
      EXPECT_EQ(kernel::Accepted, bench.run(step, changed));
      EXPECT_EQ(1u, counter(step)) << name << (drop ? " missing" : " changed");
      EXPECT_FALSE(CipBench::cleaned(changed)) << name;
    }
  }
}

TEST_F(CipSplitTest, ARefusedPlacementLeavesTheCountAsItWas) {
  rules(R"([{"count": 3, "changeDur": "01:00:00", "priority": 1}])");
  CipBench bench(tempDir(), at(0), at(11));  // no time for a cleaning after 11:00
  bench.order("O");
  bench.order("N", "品牌");
  StrategyForCIPSplit step;
  step.init(&bench.plan.context);
  for (int i = 0; i < 2; ++i) {
    const auto placed = bench.piece("O", "P" + std::to_string(i), 10, at(8 + i), at(9 + i));
    bench.run(step, placed);
    // Makes this count the state that a later refusal or rollback() returns to.
    step.makeEffective();
    bench.commit(placed);
  }
  // The third like piece ends at 11:00 and would need a cleaning until 12:00, but the machine
  // closes at 11:00. The step refuses it and puts its count back without being told to.
  EXPECT_EQ(kernel::Rejected, bench.run(step, bench.piece("O", "P2", 10, at(10), at(11))));
  EXPECT_EQ(2u, counter(step)) << "refused by this step";

  // Being of another brand, this piece needs no cleaning and is accepted with a count of 1. Since
  // it was not made effective, rollback() brings back the 2.
  EXPECT_EQ(kernel::Accepted, bench.run(step, bench.piece("N", "Q", 10, at(10), at(10, 30))));
  ASSERT_EQ(1u, counter(step)) << "another brand";
  step.rollback();
  EXPECT_EQ(2u, counter(step)) << "accepted here, refused by a later step";
}

TEST_F(CipSplitTest, ASwitchOverCleaningWithAPriorityResetsThatLevelAndAbove) {
  // Written as 3, 1, 2, but the counters below are read in sorted order, so indexes 0, 1 and 2 are
  // priorities 1, 2 and 3.
  rules(R"([{"count": 5, "priority": 3}, {"count": 5, "priority": 1}, {"count": 5, "priority": 2}])");
  CipBench bench(tempDir(), at(0), at(23));
  bench.order("O");
  StrategyForCIPSplit step;
  step.init(&bench.plan.context);
  const auto first = bench.piece("O", "P0", 10, at(8), at(9));
  bench.run(step, first);
  step.makeEffective();
  bench.commit(first);
  // The switch-over cleaning the next placement brings for the first one.
  const auto switching = aps::TBQ_SharedNew<aps::CleanupSchedule>(minutes(0));
  // A zero-length piece at the end of the first operation. It is tied to that operation's
  // schedule, yet travels with the next placement until the step commits it.
  switching->setTimeBlock(aps::Schedule::Block(at(9), at(9), 1));
  switching->setOperationSchedule(first->getSchedule());
  switching->setOperation(first.get());
  // The level from which rules are reset: 2 reaches priorities 2 and 3 and leaves 1 alone.
  switching->setExtra(Quexal::KEY_PRIORITY, 2);
  const auto next = bench.piece("O", "P1", 10, at(9), at(10));
  next->getSchedule()->setCarriedCleanup(switching);
  // All three counters stand at 1 before this. Priority 1 goes on to 2, while the other two fall
  // to 0 and then count this piece, giving 1.
  EXPECT_EQ(kernel::Accepted, bench.run(step, next));
  EXPECT_EQ(switching.get(), CipBench::cleanup(first)) << "committed before the rules look at the plan";
  EXPECT_FALSE(next->getSchedule()->getCarriedCleanup()) << "and not carried to be committed twice";
  EXPECT_EQ((std::vector<unsigned long>{2, 1, 1}),
            (std::vector<unsigned long>{counter(step, 0), counter(step, 1), counter(step, 2)}))
      << "priorities 2 and 3 count again from nothing";
}

TEST_F(CipSplitTest, ARunIsCutOrStretchedToItsLengthAndACleaningFollows) {
  // A run may last eight hours, so one starting at 00:00 is due to end at 08:00, give or take
  // thirty minutes, with an hour of cleaning behind it.
  rules(R"([{"continuousDur": "08:00:00", "toleranceDur": "00:30:00", "changeDur": "01:00:00", "priority": 1}])");
  struct Row {
    int endHour;
    int endMinute;
    double quantity;
    double kept;
    double sibling;  // an earlier piece of the parent, when not 0
    double parent;
  };
  // Quantity follows the processing time. In the first row 501 in 500 minutes is 1.002 a minute,
  // and 480 minutes keep 480.96. In the second, 465 in 465 minutes grows to 480 while the parent
  // stays at 465. In the third, 540 is cut to 480 and the parent keeps 540, as 60 are still open.
  const Row rows[] = {
      // within the tolerance past the run end: cut; the parent, with nothing
      // left, becomes the sum of its pieces as a real number (20.04 + 480.96,
      // where whole numbers would give 500)
      {8, 20, 501, 480.96, 20.04, 501},
      {7, 45, 465, 480, 0, 465},  // short of the end within the tolerance: stretched
      {9, 0, 540, 480, 0, 540},   // past the tolerance: cut
  };
  for (const Row& row : rows) {
    CipBench bench(tempDir(), at(0), at(23));
    bench.order("O");
    StrategyForCIPSplit step;
    step.init(&bench.plan.context);
    const auto placed = bench.piece("O", "P", row.quantity, at(0), at(row.endHour, row.endMinute));
    if (row.sibling > 0) {
      const auto parent = boost::dynamic_pointer_cast<fakes::HandSplitOperation>(placed->getParentOperationPtr());
      parent->addChild("P-0", row.sibling);
      // Set slightly below the expected 501, so that the final check can tell a parent recomputed
      // from its pieces from one left untouched.
      parent->setQuantity(row.parent - 0.0005);  // nothing left once the piece is cut
    }
    EXPECT_EQ(kernel::Accepted, bench.run(step, placed)) << row.endHour;
    EXPECT_EQ(at(8), CipBench::process(placed)->endTime()) << row.endHour;
    EXPECT_EQ(hours(8), CipBench::process(placed)->getStaticDur()) << row.endHour;
    EXPECT_DOUBLE_EQ(row.kept, placed->getQuantity()) << row.endHour;
    EXPECT_DOUBLE_EQ(row.parent, placed->getParentOperationPtr()->getQuantity()) << row.endHour;
    EXPECT_TRUE(CipBench::cleaned(placed)) << row.endHour;
    EXPECT_EQ(at(9), CipBench::cleanup(placed)->endTime()) << row.endHour;
    // With the start cleared, the next piece opens a new run instead of extending the finished
    // one.
    EXPECT_FALSE(step.getRules().at("M1")[0].processor->getState().runStart) << "the run ends with the cleaning";
  }
}

// The run reaches its end at 08:00; the piece must not end before its
// earliest end, or the cut would leave a sliver of it: the piece keeps its
// stretch whole and the cleaning follows it.
TEST_F(CipSplitTest, ACutThatWouldBreakABoundOrLeaveASliverKeepsTheStretch) {
  rules(R"([{"continuousDur": "08:00:00", "toleranceDur": "00:30:00", "changeDur": "01:00:00", "priority": 1}])");
  struct Row {
    const char* name;
    ptime end;
    ptime earliestEnd;
    double quantity;
    double kept;
    ptime processEnd;
  };
  // As an earliest end, this value means there is no bound.
  const ptime none(boost::posix_time::not_a_date_time);
  // The first two rows differ only in the bound: cutting to 08:00 respects 08:00 but not 08:30, so
  // the second piece stays at 540 until 09:00. The third stays whole even though it is only twenty
  // minutes over. In the last, the cut would turn 0.009 into 0.008, too little to be worth
  // splitting.
  const Row rows[] = {
      {"cut within the bound", at(9), at(8), 540, 480, at(8)},
      {"cut before the bound", at(9), at(8, 30), 540, 540, at(9)},
      {"cut within the tolerance, before the bound", at(8, 20), at(8, 10), 500, 500, at(8, 20)},
      {"a piece too small to cut", at(9), none, 0.009, 0.009, at(9)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CipBench bench(tempDir(), at(0), at(23));
    bench.order("O");
    StrategyForCIPSplit step;
    step.init(&bench.plan.context);
    const auto placed = bench.piece("O", "P", row.quantity, at(0), row.end);
    // Has to be set before the run, since the step weighs the cut against it.
    CipBench::process(placed)->setEarlistEndTime(row.earliestEnd);
    EXPECT_EQ(kernel::Accepted, bench.run(step, placed));
    EXPECT_EQ(row.processEnd, CipBench::process(placed)->endTime());
    EXPECT_DOUBLE_EQ(row.kept, placed->getQuantity());
    EXPECT_TRUE(CipBench::cleaned(placed));
    // The cleaning starts where the piece really ends, so keeping the stretch moves it from 08:00
    // to 09:00.
    EXPECT_EQ(row.processEnd, CipBench::cleanup(placed)->beginTime());
  }
}

TEST_F(CipSplitTest, APieceThatKeepsNothingOfTheRunBringsTheCleaningForwardAndIsPlacedAgain) {
  rules(R"([{"continuousDur": "08:00:00", "changeDur": "01:00:00", "priority": 1}])");
  CipBench bench(tempDir(), at(0), at(23));
  bench.order("O");
  StrategyForCIPSplit step;
  step.init(&bench.plan.context);
  // Seven hours from 00:00 leave the run open until 08:00, so no cleaning is due yet.
  const auto first = bench.piece("O", "P0", 10, at(0), at(7));
  EXPECT_EQ(kernel::Accepted, bench.run(step, first));
  step.makeEffective();
  bench.commit(first);
  EXPECT_FALSE(CipBench::cleaned(first)) << "seven hours of an eight-hour run";

  // Starts exactly when the run ends: the idle hour from 07:00 counts towards it, and nothing of
  // this piece fits in. The cleaning goes behind the first piece instead, from 07:00 to 08:00, and
  // the answer asks for the new piece to be placed again.
  const auto next = bench.piece("O", "P1", 10, at(8), at(9));
  EXPECT_EQ(kernel::RetryAllowed, bench.run(step, next));
  EXPECT_TRUE(CipBench::cleaned(first));
  EXPECT_EQ(at(7), CipBench::cleanup(first)->beginTime());
  EXPECT_EQ(at(8), CipBench::cleanup(first)->endTime());
  // The first piece was already committed, so its cleaning must be on the machine's plan at once,
  // even though the new piece was not accepted.
  const std::vector<aps::Schedule*>& onPlan = bench.plan.machine()->getCurentSolution()->getAllSchedules();
  EXPECT_NE(onPlan.end(), std::find(onPlan.begin(), onPlan.end(), CipBench::cleanup(first)));
  EXPECT_FALSE(step.getRules().at("M1")[0].processor->getState().runStart) << "the next piece starts a new run";
  // Going back to the earlier state would reopen a run whose cleaning is already on the plan, so
  // after a retry rollback() must change nothing.
  step.rollback();
  EXPECT_FALSE(step.getRules().at("M1")[0].processor->getState().runStart) << "a retry keeps the state it reached";
}

}  // namespace
}  // namespace algorithm_test
