// The parallel-capacity timeline: forbidden one-time rules keep two
// schedules apart, prepare rules space the starts of process schedules, and
// the searches move past every conflict until a block passes, also where the
// prepare rule alone would send them back to the refused block. Also which
// timeline each resource kind gets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <boost/make_shared.hpp>

#include "fakes/PlacedPiece.h"
#include "fakes/SpecRules.h"
#include "kernel/obj/ContinuousResource.h"
#include "kernel/obj/FurnaceResource.h"
#include "kernel/obj/MultipleResource.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/SetupSchedule.h"
#include "kernel/obj/SingleResource.h"
#include "kernel/schedulesContainer/SchedulesContainerFactory.h"
#include "kernel/schedulesContainer/SchedulesContainerForBatch.h"
#include "kernel/schedulesContainer/SchedulesContainerForMultiple.h"
#include "objweave/objweave.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/Times.h"

namespace {

using namespace testsupport::timenames;
using fakes::PlacedPiece;
using kernel::SchedulesContainerForMultiple;
using testsupport::at;
typedef kernel::SchedulesContainer::Block Block;
// An empty pointer means the piece has no prepare rule, which is a different case from a rule that
// yields zero time.
typedef boost::shared_ptr<aps::CandidateResourceImpl::DurationCalInfo> PrepareRule;

// Shows seconds only when they are not zero: 10:15:00 prints as "10:15", while 10:00:01 prints in
// full. The date is dropped, so expected texts compare the time of day alone.
std::string parallelClock(const ptime& t) {
  const std::string parallelText = boost::posix_time::to_simple_string(t.time_of_day());
  return t.time_of_day().seconds() ? parallelText : parallelText.substr(0, 5);
}

std::string parallelText(const Block& block) {
  if (block.empty()) return "none";
  return parallelClock(block.beginTime()) + "-" + parallelClock(block.endTime());
}

// The duration may also be one of boost's special values, not_a_date_time or pos_infin, which the
// cases below use for rules without a usable time.
PrepareRule fixedPrepare(time_duration d) {
  auto rule = boost::make_shared<aps::CandidateResourceImpl::DurationCalInfo>();
  rule->fixedDur = boost::make_shared<time_duration>(d);
  return rule;
}

// One second of preparation per unit of quantity.
PrepareRule perUnitPrepare() {
  auto rule = boost::make_shared<aps::CandidateResourceImpl::DurationCalInfo>();
  // The value has to be created before its fields can be set. fixedDur stays unset, so the time
  // follows the quantity: 2 gives two seconds and 0 gives none.
  rule->taskDurationEffective.emplace();
  rule->taskDurationEffective->dur = seconds(1);
  rule->taskDurationEffective->quantity = 1;
  return rule;
}

// A parallel resource with five free units from 08:00 to 18:00, and work
// orders of two colours for the forbidden rule "two of one colour never at
// once".
class ParallelTimelineTest : public testing::Test {
 protected:
  // The orders hold plain pointers to the fixture's own specs. These members are declared before
  // the orders and so outlive the fixture's hold on them.
  ParallelTimelineTest() {
    resource->resourceId = "M";
    redOrder->spec = {&red};
    blueOrder->spec = {&blue};
  }

  // The rule class must be registered before the record naming it is decoded. The rule is kept in
  // its concrete type so that a test can read and reset its counter; it stays null in tests that
  // do not call this.
  void forbidSameColour() {
    fakes::registerSpecRules();
    testsupport::decodeInto(testsupport::parseJson(R"({"forbiddenOneTimeRules": [{"testSharedValue": {"name": "colour"}}]})"),
                            timeline);
    rule = boost::dynamic_pointer_cast<fakes::SharedValueRule>(timeline.getRules().at(0));
  }

  // A placed piece of an operation of its own, keeping both alive; without a
  // candidate the piece has no placement either.
  PlacedPiece& piece(bool process, const boost::shared_ptr<aps::WorkOrder>& order, ptime begin, ptime end,
                     PrepareRule prepare = {}, double quantity = 1, bool withCandidate = true) {
    // The running count gives each operation its own id: OP0, OP1 and so on.
    operations.emplace_back(new fakes::OrderedOperation("OP" + std::to_string(operations.size()), order));
    operations.back()->quantity = quantity;
    auto record = boost::make_shared<aps::CandidateResourceImpl>();
    // The prepare rule travels on the candidate's record, so a piece built without a candidate has
    // no rule to offer, even if one was passed in.
    record->prepareDur = prepare;
    auto main = withCandidate ? fakes::candidateOn(resource, record) : boost::shared_ptr<aps::CandidateResource>();
    pieces.push_back(process ? fakes::placePiece<aps::ProcessSchedule>(operations.back().get(), begin, end, main)
                             : fakes::placePiece<aps::SetupSchedule>(operations.back().get(), begin, end, main));
    return pieces.back();
  }
  PlacedPiece& placed(const boost::shared_ptr<aps::WorkOrder>& order, ptime begin, ptime end, PrepareRule prepare = {},
                      double quantity = 1) {
    PlacedPiece& p = piece(true, order, begin, end, prepare, quantity);
    // Only this helper puts a piece on the timeline. Pieces from piece() and asked() stay outside
    // it and are handed to the calls directly.
    timeline.addSchedule(p.get());
    return p;
  }
  // The schedule to place: a one-hour process piece.
  PlacedPiece& asked(const boost::shared_ptr<aps::WorkOrder>& order, PrepareRule prepare = {}, double quantity = 1) {
    // Its own position from 00:00 to 01:00 lies outside the free block and supplies just the
    // length: a search from 09:00 answers 09:00-10:00.
    return piece(true, order, at(0), at(1), prepare, quantity);
  }

  // Must be declared before the timeline, which takes its raw pointer on construction. Members are
  // built in declaration order and destroyed in reverse.
  boost::shared_ptr<aps::MultipleResource> resource = boost::make_shared<aps::MultipleResource>(false);
  SchedulesContainerForMultiple timeline{resource.get()};
  // The third argument is the number of free units. The searches get this block as it is, so
  // placed pieces do not lower the count by themselves.
  const Block free{at(8), at(18), 5};
  aps::Spec red = fakes::makeSpec("colour", "red");
  aps::Spec blue = fakes::makeSpec("colour", "blue");
  boost::shared_ptr<aps::WorkOrder> redOrder = boost::make_shared<aps::WorkOrder>();
  boost::shared_ptr<aps::WorkOrder> blueOrder = boost::make_shared<aps::WorkOrder>();
  boost::shared_ptr<fakes::SharedValueRule> rule;
  // Held by pointer so that an operation keeps its address when the vector grows; pieces refer to
  // operations by raw pointer. Declared before pieces, so the operations are destroyed after them.
  std::vector<std::unique_ptr<fakes::OrderedOperation>> operations;
  std::vector<PlacedPiece> pieces;
};

TEST_F(ParallelTimelineTest, WithoutRulesOverlapIsDecidedByUnitsAlone) {
  // The zero prepare rule is deliberate input: even a start at the same moment as the placed piece
  // stays allowed when the rule gives no time.
  placed(redOrder, at(9), at(10), fixedPrepare(minutes(0)));
  const aps::Schedule* s = asked(redOrder).get();
  EXPECT_EQ(parallelText(timeline.getNextTimeBlock(at(9), free, s)), "09:00-10:00");
  // For a backward search the given time is the latest end, not the begin.
  EXPECT_EQ(parallelText(timeline.getPrevTimeBlock(at(10), free, s)), "09:00-10:00");
  EXPECT_TRUE(timeline.isBlockAvailable(free, Block(at(9, 30), at(10, 30), 1), s));
  EXPECT_EQ(parallelText(timeline.getNextTimeBlock(at(9), Block(at(8), at(18), 0), s)), "none") << "no unit free";
}

TEST_F(ParallelTimelineTest, ForbiddenPairsNeverOverlapAndSearchesMovePastThem) {
  forbidSameColour();
  placed(redOrder, at(9), at(10));
  const aps::Schedule* same = asked(redOrder).get();
  const aps::Schedule* other = asked(blueOrder).get();

  // 08:30-09:30 would overlap the red piece at 09:00-10:00, so the search jumps to 10:00. The gap
  // at 08:00-09:00 would fit but starts before the requested time.
  EXPECT_EQ(parallelText(timeline.getNextTimeBlock(at(8, 30), free, same)), "10:00-11:00") << "resumes at its end";
  // 09:30-10:30 overlaps, so the latest possible end drops to 09:00, the begin of the red piece.
  EXPECT_EQ(parallelText(timeline.getPrevTimeBlock(at(10, 30), free, same)), "08:00-09:00") << "ends by its begin";
  // The ByBegin and ByEnd forms test one fixed position and give an empty block on conflict, where
  // the Next and Prev forms move on.
  EXPECT_EQ(parallelText(timeline.getTimeBlockByBegin(at(9, 30), free, same)), "none") << "never a later block";
  EXPECT_EQ(parallelText(timeline.getTimeBlockByBegin(at(10), free, same)), "10:00-11:00") << "touching is no overlap";
  EXPECT_EQ(parallelText(timeline.getTimeBlockByEnd(at(10, 30), free, same)), "none");
  EXPECT_EQ(parallelText(timeline.getTimeBlockByEnd(at(9), free, same)), "08:00-09:00");
  EXPECT_FALSE(timeline.isBlockAvailable(free, Block(at(9, 30), at(10, 30), 1), same));
  EXPECT_TRUE(timeline.isBlockAvailable(free, Block(at(10), at(11), 1), same));

  // The same overlap is accepted for the blue order, so the refusals above come from the rule and
  // not from the units.
  EXPECT_EQ(parallelText(timeline.getNextTimeBlock(at(8, 30), free, other)), "08:30-09:30");
  EXPECT_TRUE(timeline.isBlockAvailable(free, Block(at(9, 30), at(10, 30), 1), other));

  // Resets the counter, since the searches above have already put pairs to the rule.
  rule->asked = 0;
  EXPECT_TRUE(timeline.canTogether({same}));
  EXPECT_EQ(rule->asked, 0) << "a set of one is never put to a rule";
}

TEST_F(ParallelTimelineTest, LongSchedulesAreSeenBehindShortOnesAndAfterEveryListChange) {
  forbidSameColour();
  // Blue pieces fill every hour, so around 10:30 the pieces with the nearest begins are blue. The
  // red one began at 08:00 and still runs, so looking only at neighbours by begin would miss it.
  for (int h = 8; h < 16; ++h) placed(blueOrder, at(h), at(h + 1));
  PlacedPiece& longRed = placed(redOrder, at(8), at(12));
  const aps::Schedule* s = asked(redOrder).get();
  // 10:30-11:30 lies within the red 08:00-12:00, hence the move to 12:00. Backwards, the block
  // would have to end by 08:00, where the free block only begins, so nothing is left.
  EXPECT_EQ(parallelText(timeline.getNextTimeBlock(at(10, 30), free, s)), "12:00-13:00");
  EXPECT_EQ(parallelText(timeline.getPrevTimeBlock(at(11, 30), free, s)), "none") << "the long one starts at the calendar's";

  EXPECT_TRUE(timeline.removeSchedule(longRed.get()));
  EXPECT_EQ(parallelText(timeline.getNextTimeBlock(at(10, 30), free, s)), "10:30-11:30");

  // A piece swapped in place for a longer one is seen as well, also by a copy.
  PlacedPiece& allDayRed = piece(true, redOrder, at(8), at(17));
  aps::Schedule* firstBlue = timeline.getSchedules().front();
  // The callback receives the listed pointer by reference and can swap a piece without addSchedule
  // or removeSchedule. What the searches know about long pieces must be brought up to date on this
  // path too: with red until 17:00, the only hour left is 17:00-18:00.
  timeline.preprocess([&](aps::Schedule*& listed) {
    if (listed == firstBlue) listed = allDayRed.get();
  });
  EXPECT_EQ(parallelText(timeline.getNextTimeBlock(at(10, 30), free, s)), "17:00-18:00");
  const auto copy = timeline.clone();
  ASSERT_NE(dynamic_cast<SchedulesContainerForMultiple*>(copy.get()), nullptr);
  // Compares the lists of shared pointers, so the copy must hold the same rule objects and not
  // equal duplicates.
  EXPECT_EQ(static_cast<SchedulesContainerForMultiple&>(*copy).getRules(), timeline.getRules()) << "rules shared";
  EXPECT_EQ(parallelText(copy->getNextTimeBlock(at(10, 30), free, s)), "17:00-18:00");

  timeline.clear();
  EXPECT_EQ(parallelText(timeline.getNextTimeBlock(at(10, 30), free, s)), "10:30-11:30");
}

TEST_F(ParallelTimelineTest, PrepareRulesDecideWhoMayStartBesideWhom) {
  struct Case {
    const char* name;
    PrepareRule placedRule;
    double placedQuantity;
    PrepareRule ownRule;
    double ownQuantity;
    time_duration offset;  // of the new block's begin from the placed begin (10:00)
    bool expected;
  };
  // Whoever begins first decides. A new block after the placed piece must respect the placed rule:
  // with 15 minutes, 10:10 is refused and 10:15 passes. A new block before it must respect its own
  // rule: from 09:55, 15 minutes reach 10:10, past the placed begin at 10:00. Begins less than a
  // second apart count as together, and then the placed rule must give no time for either
  // quantity.
  const Case cases[] = {
      {"after, within the placed rule", fixedPrepare(minutes(15)), 1, {}, 1, minutes(10), false},
      {"after, past the placed rule", fixedPrepare(minutes(15)), 1, {}, 1, minutes(15), true},
      {"after, the own rule does not count", {}, 1, fixedPrepare(minutes(15)), 1, minutes(10), true},
      {"before, within the own rule", {}, 1, fixedPrepare(minutes(15)), 1, -minutes(5), false},
      {"before, the placed rule does not count", fixedPrepare(minutes(15)), 1, {}, 1, -minutes(5), true},
      {"under a second apart is together", fixedPrepare(seconds(1)), 1, {}, 1, microseconds(999999), false},
      {"a second apart is one after the other", fixedPrepare(seconds(1)), 1, {}, 1, seconds(1), true},
      {"together, placed without rule", {}, 1, fixedPrepare(minutes(15)), 1, seconds(0), true},
      {"together, placed rule gives nothing", perUnitPrepare(), 0, {}, 0, seconds(0), true},
      {"together, placed rule gives time for the new quantity", perUnitPrepare(), 0, {}, 2, seconds(0), false},
      {"together, placed rule gives time for its own quantity", perUnitPrepare(), 2, {}, 0, seconds(0), false},
      {"together, a rule without a time refuses", fixedPrepare(time_duration(boost::posix_time::not_a_date_time)), 1, {}, 1, seconds(0), false},
      {"after, a rule without a time does not refuse", fixedPrepare(time_duration(boost::posix_time::not_a_date_time)), 1, {}, 1, minutes(1), true},
      {"after, an endless rule refuses", fixedPrepare(time_duration(boost::posix_time::pos_infin)), 1, {}, 1, minutes(1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Neither piece is put on the timeline; satisfyPrepareDur judges the pair it is given.
    const aps::Schedule* o = piece(true, redOrder, at(10), at(11), c.placedRule, c.placedQuantity).get();
    const aps::Schedule* s = asked(redOrder, c.ownRule, c.ownQuantity).get();
    // Shifts both ends, so the block stays one hour long. This block gives the new begin, not the
    // times stored in the asked piece.
    const Block block(at(10) + c.offset, at(11) + c.offset, 1);
    EXPECT_EQ(timeline.satisfyPrepareDur(s, block, o), c.expected);
  }

  // Only two process pieces with main candidates are concerned.
  const aps::Schedule* strict = piece(true, redOrder, at(10), at(11), fixedPrepare(hours(1))).get();
  const aps::Schedule* setup = piece(false, redOrder, at(10), at(11), fixedPrepare(hours(1))).get();
  const aps::Schedule* loose = piece(true, redOrder, at(10), at(11), {}, 1, false).get();
  const aps::Schedule* s = asked(redOrder, fixedPrepare(hours(1))).get();
  const aps::Schedule* newSetup = piece(false, redOrder, at(0), at(1), fixedPrepare(hours(1))).get();
  const Block block(at(10, 10), at(11, 10), 1);
  EXPECT_TRUE(timeline.satisfyPrepareDur(newSetup, block, strict));
  EXPECT_TRUE(timeline.satisfyPrepareDur(s, block, setup));
  EXPECT_TRUE(timeline.satisfyPrepareDur(s, block, loose));
}

// Each row would repeat the refused block for ever if a search did not move
// on by itself where the adjusted time does not.
TEST_F(ParallelTimelineTest, SearchesResumeWhereThePrepareRuleAllowsAndAlwaysMoveOn) {
  struct Case {
    const char* name;
    PrepareRule placedRule;
    double placedQuantity;
    PrepareRule ownRule;
    double ownQuantity;
    bool forward;
    // The earliest begin when searching forwards, the latest end when searching backwards.
    ptime from;
    const char* expected;
  };
  // Row one moves 10:10 to 10:00 plus 15 minutes. Row two needs a begin by 09:45, hence the end at
  // 10:45. In rows three and four the adjusted time equals the refused one, so the search steps
  // one second on or back, which also ends the "together" case. Without a usable time, the search
  // leaves the placed piece entirely: after its end at 11:00, or ending by its begin at 10:00.
  const Case cases[] = {
      {"forwards to the placed begin plus its rule", fixedPrepare(minutes(15)), 1, {}, 1, true, at(10, 10),
       "10:15-11:15"},
      {"backwards to the latest end leaving the own rule", {}, 1, fixedPrepare(minutes(15)), 1, false, at(10, 55),
       "09:45-10:45"},
      {"forwards when the placed rule gives nothing for its own quantity", perUnitPrepare(), 0, {}, 2, true, at(10),
       "10:00:01-11:00:01"},
      {"backwards when the own rule gives nothing", perUnitPrepare(), 0, fixedPrepare(seconds(0)), 2, false, at(11),
       "09:59:59-10:59:59"},
      {"forwards past a rule without a time", fixedPrepare(time_duration(boost::posix_time::not_a_date_time)), 1, {}, 1, true, at(10), "11:00-12:00"},
      {"backwards before a rule without a time", fixedPrepare(time_duration(boost::posix_time::not_a_date_time)), 1, fixedPrepare(time_duration(boost::posix_time::not_a_date_time)), 1,
       false, at(11), "09:00-10:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one timeline, so the piece placed by the previous row has to go first.
    timeline.clear();
    placed(redOrder, at(10), at(11), c.placedRule, c.placedQuantity);
    const aps::Schedule* s = asked(redOrder, c.ownRule, c.ownQuantity).get();
    const Block found = c.forward ? timeline.getNextTimeBlock(c.from, free, s) : timeline.getPrevTimeBlock(c.from, free, s);
    EXPECT_EQ(parallelText(found), c.expected);
  }
}

TEST_F(ParallelTimelineTest, RulesComeFromTheRecordWithSpecsOnlyAsFallback) {
  fakes::registerSpecRules();
  struct Case {
    const char* record;
    std::size_t rules;
    bool sharedValueFirst;
  };
  // The specs are read only when the rules list is missing or empty. In the second row both are
  // given, and one rule wins over two specs. In the last row both specs become rules in input
  // order, so the shared-value rule is not at the front.
  const Case cases[] = {
      {R"({})", 0, false},
      {R"({"forbiddenOneTimeRules": [{"testSharedValue": {"name": "colour"}}],
           "forbiddenOneTimeSpecs": [{"testSameValue": {"name": "colour"}}, {"testSameValue": {"name": "size"}}]})",
       1, true},
      {R"({"forbiddenOneTimeRules": [], "forbiddenOneTimeSpecs": [{"testSameValue": {"name": "colour"}}]})", 1, false},
      {R"({"forbiddenOneTimeSpecs": [{"testSameValue": {"name": "colour"}}, {"testSharedValue": {"name": "x"}}]})", 2,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    // A new timeline for each row, so that rules from an earlier record cannot be counted again.
    SchedulesContainerForMultiple bound(resource.get());
    testsupport::decodeInto(testsupport::parseJson(c.record), bound);
    ASSERT_EQ(bound.getRules().size(), c.rules);
    // The first row has no rules, and front() on an empty list is undefined.
    if (c.rules) {
      EXPECT_EQ(dynamic_cast<fakes::SharedValueRule*>(bound.getRules().front().get()) != nullptr, c.sharedValueFirst);
    }
  }
}

TEST(TimelineFactory, EachResourceKindGetsItsTimelineAndReadsItsRecord) {
  const aps::Resource plain(false);
  const aps::SingleResource single(false);
  const aps::ContinuousResource continuous(false);
  const aps::MultipleResource multiple(false);
  const aps::FurnaceResource furnace(false);
  // The casts give the braced list a single element type; with differing pointer types the loop
  // would not compile.
  for (const aps::Resource* r : {&plain, static_cast<const aps::Resource*>(&single),
                                 static_cast<const aps::Resource*>(&continuous)}) {
    const auto timeline = kernel::SchedulesContainerFactory::create(r);
    // typeid on the dereferenced pointer compares the exact dynamic type, so a more derived
    // timeline would fail here, where a dynamic_cast would let it pass.
    EXPECT_EQ(typeid(*timeline), typeid(kernel::SchedulesContainerWithoutLimits));
  }
  EXPECT_EQ(typeid(*kernel::SchedulesContainerFactory::create(&multiple)), typeid(SchedulesContainerForMultiple));
  EXPECT_EQ(typeid(*kernel::SchedulesContainerFactory::create(&furnace)), typeid(kernel::SchedulesContainerForBatch));

  // The resource's own record carries the timeline's keys.
  fakes::registerSpecRules();
  // Left open after the last comma on purpose: each use below appends its own timeline key and the
  // closing brace.
  const std::string record =
      R"({"resourceId": "R", "fixedSchedules": [], "availableTimes": [{"timeBegin": "2021-03-04 08:00:00", "timeEnd": "2021-03-04 12:00:00"}], )";
  aps::MultipleResource boundMultiple(false);
  testsupport::decodeInto(
      testsupport::parseJson(record + R"("forbiddenOneTimeRules": [{"testSharedValue": {"name": "colour"}}]})"),
      boundMultiple);
  // Shows that decoding the resource also filled the timeline it owns, without a separate decode
  // step.
  const auto* parallel = dynamic_cast<const SchedulesContainerForMultiple*>(boundMultiple.getFixedSchedulesContainer());
  ASSERT_NE(parallel, nullptr);
  EXPECT_EQ(parallel->getRules().size(), 1u);

  aps::FurnaceResource boundFurnace(false);
  testsupport::decodeInto(
      testsupport::parseJson(record + R"("furnaceAssembly": [{"testSameValue": {"name": "colour"}}]})"), boundFurnace);
  // A rule added through the resource must reach its timeline. It is appended behind the one read
  // from "furnaceAssembly", which makes two, with the added rule at the back.
  boundFurnace.addRule(boost::make_shared<fakes::SharedValueRule>());
  const auto* batch = dynamic_cast<const kernel::SchedulesContainerForBatch*>(boundFurnace.getFixedSchedulesContainer());
  ASSERT_NE(batch, nullptr);
  ASSERT_EQ(batch->getRules().size(), 2u);
  EXPECT_NE(dynamic_cast<fakes::SharedValueRule*>(batch->getRules().back().get()), nullptr);
}

}  // namespace
