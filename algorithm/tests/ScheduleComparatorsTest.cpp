// The schedule comparators of the comparator lists: what each prefers for two
// candidate placements on a plan built by hand, how they are named in a
// list, and the settings errors a planner sees.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "algorithm/registers/ScheduleComparatorModules.h"
#include "algorithm/strategy/scheduleCompare/ScheduleComparatorsForOrder.h"
#include "algorithm/strategy/scheduleCompare/ScheduleComparatorsForRest.h"
#include "algorithm/strategy/scheduleCompare/ScheduleComparatorsForSwitch.h"
#include "fakes/SwitchPlant.h"
#include "kernel/obj/Spec.h"
#include "kernel/obj/WorkSchedule.h"
#include "objweave/Binder.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace {

using namespace testsupport::timenames;
using aps::OperationSchedule;
using aps::ScheduleTypeEnum;
using fakes::SwitchingOperation;
using testsupport::at;
using testsupport::parseJson;
typedef boost::shared_ptr<OperationSchedule> Placement;

// Answers with the configured switch-over only when the tables it is asked
// with hold data, the way the real calculators find nothing in empty
// tables; so a test sees which tables a comparator chose.
struct TablesCalculator : aps::ISwitchingTimeCalculator {
  // One shared result serves every query that finds data, so a test changes the answer by editing
  // it in place, even after the plant is built.
  boost::shared_ptr<aps::SwitchDur::Result> answer = boost::make_shared<aps::SwitchDur::Result>();
  // A missing table or one without data yields a fresh default result, so edits to `answer` never
  // reach a resource with empty tables.
  boost::shared_ptr<aps::SwitchDur::Result> getSwitchTime(const Parameter& p) const override {
    return p.switchDur && p.switchDur->isValid() ? answer : boost::make_shared<aps::SwitchDur::Result>();
  }
};

// Two machines open all day; M1 changes over by its own tables, which
// answer `before` minutes on each side of a switch-over (so a candidate
// with one neighbour costs twice that), M2 is empty and static.
class ComparatorPlant {
 public:
  explicit ComparatorPlant(int before = 30) {
    plant.resource("M1", aps::Resource::Block(at(0), at(23, 59), 1));
    plant.resource("M2", aps::Resource::Block(at(0), at(23, 59), 1));
    plant.dynamic("M1", aps::Resource::Max);
    // A single default entry is enough to give M1 tables with data. M2 gets none, so the
    // calculator answers its queries with the default result.
    plant.resources.at("M1")->switchDur->productSwitches =
        boost::make_shared<std::vector<boost::shared_ptr<aps::SwitchDur::ProductSwitch>>>(
            1, boost::make_shared<aps::SwitchDur::ProductSwitch>());
    calculator->answer->first.dur = minutes(before);
    calculator->answer->second.dur = minutes(before);
    // The calculator is registered in a shared manager, so building another plant replaces it. Two
    // plants alive together would both be answered by the one built last.
    aps::CalculatorMgr::instance().switchingTimeCalculator = calculator;
  }

  // A one-hour placement committed on `machine` from `hour`.
  void placed(const std::string& machine, int hour) {
    Placement s = plant.schedule(operation(), machine, boost::none, hours(1), boost::none);
    plant.place(s, at(hour));
    kept_.push_back(s);
  }

  // A candidate of `process` on `machine` from `begin`, not committed, with
  // setup and cleanup pieces when their durations are given.
  Placement candidate(const std::string& machine, ptime begin, time_duration process = hours(1),
                      boost::optional<time_duration> setup = boost::none,
                      boost::optional<time_duration> cleanup = boost::none) {
    Placement s = plant.schedule(operation(), machine, setup, process, cleanup);
    // The pieces are laid end to end by moving begin past each one. With a setup of 5 minutes
    // listed first, a candidate from 10:00 has its setup until 10:05 and its one-hour process from
    // 10:05 to 11:05.
    for (aps::WorkSchedule* piece : s->getWorkSchedules()) {
      piece->setTimeBlock(aps::Schedule::Block(begin, begin + piece->getDur(), 1));
      begin += piece->getDur();
    }
    kept_.push_back(s);
    return s;
  }

  // A trial without pieces on `machine`, as an operation selection ranks
  // one before it places anything.
  Placement trial(const std::string& machine) {
    SwitchingOperation& op = operation();
    Placement s = aps::TBQ_SharedNew<OperationSchedule>(op, plant.candidate(machine),
                                                         std::vector<OperationSchedule::Candidate>());
    s->setOperation(&op);
    // The placeholder flag marks a probe: it has no time block, so a comparator cannot read a
    // begin from it.
    s->setPlaceholder(true);
    kept_.push_back(s);
    return s;
  }

  // The work order of a candidate gets a spec of that kind, name and value.
  template <class Kind>
  void spec(const Placement& s, const std::string& name, const Json::Value& value) {
    // Kind fixes the runtime type of the spec, numeric or text, while the value is stored as
    // given. The plant owns the spec and the work order receives only a raw pointer, so the
    // placement must not be ranked after the plant is gone.
    specs_.emplace_back(new Kind());
    specs_.back()->name = name;
    specs_.back()->value = value;
    workOrderOf(s)->spec.push_back(specs_.back().get());
  }

  // Returns the operation's own pointer by reference, so a test can reset it and leave the
  // candidate without a work order. The cast holds only for placements built by this plant, whose
  // operations are all SwitchingOperation.
  static boost::shared_ptr<aps::WorkOrder>& workOrderOf(const Placement& s) {
    return static_cast<SwitchingOperation*>(s->getOperation())->workOrder;
  }

  fakes::SwitchPlant plant;
  boost::shared_ptr<TablesCalculator> calculator = boost::make_shared<TablesCalculator>();

 private:
  // Each call adds a new operation, named op0, op1 and so on after the count so far. All of them
  // make the same product, so the product cannot tip a comparison.
  SwitchingOperation& operation() {
    ops_.emplace_back("op" + std::to_string(ops_.size()));
    ops_.back().makes("P");
    return ops_.back();
  }

  // A deque keeps references to its elements valid when it grows at the end; a vector could move
  // the operations and leave the pointers held by the placements dangling. Members are destroyed
  // in reverse order, so kept_ lets go of its placements before the operations go.
  std::deque<SwitchingOperation> ops_;
  std::vector<Placement> kept_;
  std::vector<std::unique_ptr<aps::Spec>> specs_;
};

// The tests read the result as 0 when the first is preferred, 1 when the second is and 2 for a
// tie; the long-time-rest comparator adds 3. Raw pointers are passed on, so a nullptr placement
// stands for a missing candidate.
int compare(const aps::IScheduleComparator& comparator, const Placement& first, const Placement& second) {
  return comparator.compare({first.get(), second.get()});
}

template <class T>
T decoded(const char* json) {
  T comparator;
  testsupport::decodeInto(parseJson(json), comparator);
  return comparator;
}

// ---- spec sets -----------------------------------------------------------------

TEST(ScheduleComparatorSpecs, ANumberMatchesOnlyARealNumericSpecAndATextOnlyATextSpec) {
  struct Case {
    const char* name;
    const char* specs;
    bool numeric;  // the kind of the work order's one spec "s"
    Json::Value stored;
    bool matches;
  };
  // The rows expect a number in the settings to be compared as a real: 3 becomes 3.0, which equals
  // a stored 3.0 but not a stored integer 3. The kind of spec must agree as well, so the text "3"
  // does not match a numeric 3.0.
  const std::vector<Case> cases = {
      {"3 against a stored integer 3", R"([{"name": "s", "value": 3}])", true, Json::Value(3), false},
      {"3 against a stored real 3.0", R"([{"name": "s", "value": 3}])", true, Json::Value(3.0), true},
      {"true reads as the real 1.0", R"([{"name": "s", "value": true}])", true, Json::Value(1.0), true},
      {"text against a text spec", R"([{"name": "s", "value": "red"}])", false, Json::Value("red"), true},
      {"text against a numeric spec", R"([{"name": "s", "value": "3"}])", true, Json::Value(3.0), false},
      {"number against a text spec", R"([{"name": "s", "value": 3}])", false, Json::Value("3"), false},
      {"another name", R"([{"name": "t", "value": 3}])", true, Json::Value(3.0), false},
      {"a list matches nothing", R"([{"name": "s", "value": [3]}])", true, Json::Value(3.0), false},
      {"every element must count", R"([{"name": "s", "value": 3}, {"name": "t", "value": 1}])", true,
       Json::Value(3.0), false},
      {"an empty set never matches", "[]", true, Json::Value(3.0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComparatorPlant world;
    // The earlier work is needed to have a changeover at all. On an empty resource every candidate
    // counts as satisfied, which would hide whether the specs match.
    world.placed("M1", 8);
    const Placement s = world.candidate("M1", at(10));
    if (c.numeric) {
      world.spec<aps::SpecT<double>>(s, "s", c.stored);
    } else {
      world.spec<aps::SpecT<std::string>>(s, "s", c.stored);
    }
    // No long-rest time: every changeover is long, so the match decides.
    for (const bool canProduce : {true, false}) {
      algorithm::ScheduleComparatorForLongRest rest;
      testsupport::decodeInto(parseJson(std::string(R"({"specs": )") + c.specs + "}"), rest);
      // canProduce is set after decoding because the JSON built here carries only the specs.
      rest.canProduce = canProduce;
      // canProduce false turns the rule round: a candidate is then satisfied when it does not
      // match. For the first row, without a match, the result is false with canProduce true and
      // true with canProduce false.
      EXPECT_EQ(c.matches == canProduce, rest.isSatisfy(s.get())) << "canProduce " << canProduce;
    }
  }
}

// ---- longRest ------------------------------------------------------------------

TEST(ScheduleComparatorLongRest, PrefersTheMatchingWorkOrderAfterALongChangeoverOnly) {
  struct Case {
    const char* name;
    const char* machine;
    const char* longRestTime;
    int expected;
  };
  // The matching candidate is compared with one that does not match; on M1
  // the changeover before them is 30 + 30 minutes.
  const std::vector<Case> cases = {
      {"changeover of one hour reaches one hour", "M1", "01:00:00", 0},
      {"changeover shorter than the rest time", "M1", "01:00:01", 2},
      {"static resource asks empty tables", "M2", "00:00:01", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComparatorPlant world;
    // Both machines get earlier work, so the tie on M2 comes from its empty tables and not from an
    // empty timeline.
    world.placed("M1", 8);
    world.placed("M2", 8);
    // Both candidates share machine and begin, so their changeovers are equal and only the colour
    // can separate them.
    const Placement matching = world.candidate(c.machine, at(10));
    const Placement other = world.candidate(c.machine, at(10));
    world.spec<aps::SpecT<std::string>>(matching, "colour", "white");
    world.spec<aps::SpecT<std::string>>(other, "colour", "black");
    const auto rest = decoded<algorithm::ScheduleComparatorForLongRest>(
        (std::string(R"({"longRestTime": ")") + c.longRestTime + R"(", "specs": [{"name": "colour", "value": "white"}]})")
            .c_str());
    // The changeover of 60 minutes reaches a rest time of 01:00:00, so the match counts and the
    // first wins with 0. At 01:00:01 it falls one second short, both are satisfied and the result
    // is the tie 2.
    EXPECT_EQ(c.expected, compare(rest, matching, other));
    // Swapping the candidates must turn a win of 0 into 1, while a tie stays 2.
    EXPECT_EQ(c.expected == 2 ? 2 : 1, compare(rest, other, matching));
  }
}

TEST(ScheduleComparatorLongRest, EveryCandidateIsSatisfiedOnAnEmptyResourceOrWithoutWorkOrderData) {
  ComparatorPlant world;
  const Placement matching = world.candidate("M1", at(10));
  const Placement other = world.candidate("M1", at(10));
  world.spec<aps::SpecT<std::string>>(matching, "colour", "white");
  const auto rest = decoded<algorithm::ScheduleComparatorForLongRest>(
      R"({"specs": [{"name": "colour", "value": "white"}]})");
  // This has to be checked before any work is placed on M1: the same pair that ties here is
  // separated below as soon as there is a changeover.
  EXPECT_EQ(2, compare(rest, matching, other)) << "nothing placed yet";

  world.placed("M1", 8);
  EXPECT_EQ(0, compare(rest, matching, other));
  EXPECT_EQ(1, compare(rest, nullptr, matching)) << "a missing candidate is never satisfied";
  // The reset acts on the candidate itself and drops its colour with the work order, so it comes
  // last. The former winner then matches no better than the black one, and both are unsatisfied.
  ComparatorPlant::workOrderOf(matching).reset();
  EXPECT_EQ(2, compare(rest, matching, other)) << "no work order matches nothing";
}

// ---- longTimeRest --------------------------------------------------------------

using algorithm::ScheduleComparatorForLongTimeRest;

TEST(ScheduleComparatorLongTimeRest, DecodingFilesEachSpecSetOnceAndEncodingFilesNothing) {
  // The sets are static and shared by all objects of the class, and other tests file into them
  // too. The test therefore compares growth against these starting sizes, not absolute counts.
  const std::size_t allowed = ScheduleComparatorForLongTimeRest::specs_can_produce.size();
  const std::size_t forbidden = ScheduleComparatorForLongTimeRest::specs_cannot_produce.size();
  const char* json = R"({"specs": [{"name": "filing-test", "value": 1}]})";
  auto rest = decoded<ScheduleComparatorForLongTimeRest>(json);
  // Decoding the same settings again must not grow the list, so two decodes add one set.
  decoded<ScheduleComparatorForLongTimeRest>(json);
  EXPECT_EQ(allowed + 1, ScheduleComparatorForLongTimeRest::specs_can_produce.size()) << "an identical set once";
  // New sets are appended, so back() is the one just filed.
  ASSERT_EQ(1u, ScheduleComparatorForLongTimeRest::specs_can_produce.back().size());
  EXPECT_EQ("filing-test", ScheduleComparatorForLongTimeRest::specs_can_produce.back()[0].name);

  const Json::Value written = testsupport::encodeOf(rest);
  EXPECT_EQ(parseJson(R"([{"name": "filing-test", "value": 1}])"), written["specs"]);
  EXPECT_EQ(allowed + 1, ScheduleComparatorForLongTimeRest::specs_can_produce.size()) << "an encode files nothing";

  // The value belongs to the identity of a set: the same name with 2 is a second allowed set,
  // hence allowed + 2 in total.
  decoded<ScheduleComparatorForLongTimeRest>(R"({"specs": [{"name": "filing-test", "value": 2}]})");
  // This set equals the first one filed but goes to the other list, because canProduce is false.
  // Duplicates are recognised within a list, not across the two.
  decoded<ScheduleComparatorForLongTimeRest>(R"({"specs": [{"name": "filing-test", "value": 1}], "canProduce": false})");
  EXPECT_EQ(allowed + 2, ScheduleComparatorForLongTimeRest::specs_can_produce.size()) << "another value, another set";
  EXPECT_EQ(forbidden + 1, ScheduleComparatorForLongTimeRest::specs_cannot_produce.size());
}

TEST(ScheduleComparatorLongTimeRest, VetoesForbiddenRanksFitBeforeNeutral) {
  // The sets are filed class-wide, so the names are this test's own.
  decoded<ScheduleComparatorForLongTimeRest>(R"({"specs": [{"name": "ltr-grade", "value": "food"}]})");
  decoded<ScheduleComparatorForLongTimeRest>(
      R"({"specs": [{"name": "ltr-grade", "value": "toxic"}], "canProduce": false})");
  decoded<ScheduleComparatorForLongTimeRest>(
      R"({"specs": [{"name": "ltr-mix", "value": "yes"}], "canProduce": false})");
  // No candidate carries this comparator's own spec. Its verdicts come from the class-wide sets
  // filed above, which is why those decodes, whose results are thrown away, must run first.
  const auto rest = decoded<ScheduleComparatorForLongTimeRest>(
      R"({"longRestTime": "02:00:00", "specs": [{"name": "ltr-unused", "value": 0}]})");

  ComparatorPlant world;
  // A null grade adds no grade spec, so the neutral candidate has a work order that matches
  // neither list.
  const auto make = [&world](const char* grade, bool mixed) {
    const Placement s = world.candidate("M1", at(12));
    if (grade) world.spec<aps::SpecT<std::string>>(s, "ltr-grade", grade);
    if (mixed) world.spec<aps::SpecT<std::string>>(s, "ltr-mix", "yes");
    return s;
  };
  const Placement fit = make("food", false);
  const Placement forbidden = make("toxic", false);
  // Food puts it in an allowed set and the mix in a forbidden one, so this candidate shows which
  // list takes precedence.
  const Placement both = make("food", true);
  const Placement neutral = make(nullptr, false);
  EXPECT_EQ(ScheduleComparatorForLongTimeRest::FIT, rest.isSatisfy(fit.get()));
  EXPECT_EQ(ScheduleComparatorForLongTimeRest::FORBIDDEN, rest.isSatisfy(both.get())) << "forbidden wins";
  EXPECT_EQ(ScheduleComparatorForLongTimeRest::NEUTRAL, rest.isSatisfy(neutral.get()));

  struct Case {
    const char* name;
    Placement first, second;
    int expected;
  };
  // Ranks run fit, neutral, forbidden. 0 and 1 name the better candidate and 2 is a tie, while 3
  // reports that the first is vetoed, by a forbidden set or because it is missing. A forbidden
  // second candidate simply loses, with 0. M1 is still empty here, and the ranks apply.
  const std::vector<Case> cases = {
      {"fit, fit", fit, fit, 2},           {"fit, neutral", fit, neutral, 0},
      {"fit, forbidden", fit, forbidden, 0}, {"forbidden, fit", forbidden, fit, 3},
      {"allowed and forbidden", both, fit, 3}, {"neutral, fit", neutral, fit, 1},
      {"neutral, forbidden", neutral, forbidden, 0}, {"neutral, neutral", neutral, neutral, 2},
      {"no candidate", nullptr, fit, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, compare(rest, c.first, c.second)) << c.name;
  }

  // One hour of idle time after the last work is short: everything fits.
  world.placed("M1", 10);
  // Work from 10:00 to 11:00 leaves one hour before the candidates at 12:00, less than the two
  // hours of longRestTime. The forbidden candidate, vetoed with 3 in the table, now ties.
  EXPECT_EQ(2, compare(rest, forbidden, neutral)) << "short idle";
  ComparatorPlant::workOrderOf(neutral).reset();
  EXPECT_EQ(ScheduleComparatorForLongTimeRest::FIT, rest.isSatisfy(neutral.get())) << "no work order";
}

// ---- minimalConversion ----------------------------------------------------------

TEST(ScheduleComparatorMinimalConversion, PrefersTheShorterTotalWithinTheTolerance) {
  struct Case {
    const char* name;
    const char* settings;
    int laterBegin;  // minutes after 10:00 of the candidate on the empty M2
    int expected;    // the M1 candidate (one neighbour) against the M2 one
  };
  // The M1 candidate costs 30 + 30 = 60 minutes and the M2 one nothing, so M2 wins with 1. A
  // tolerance of 10 minutes still compares begins exactly 10 minutes apart; at 15 minutes the pair
  // is not compared and ties. A null tolerance acts as none, so 15 minutes apart is compared
  // again.
  const std::vector<Case> cases = {
      {"no tolerance", "{}", 0, 1},
      {"begins within the tolerance", R"({"toleranceDur": "00:10:00"})", 10, 1},
      {"begins 15 minutes apart", R"({"toleranceDur": "00:10:00"})", 15, 2},
      {"null tolerance", R"({"toleranceDur": null, "priority": 4})", 15, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComparatorPlant world;
    world.placed("M1", 8);
    const Placement busy = world.candidate("M1", at(10));
    const Placement idle = world.candidate("M2", at(10) + minutes(c.laterBegin));
    const auto conversion = decoded<algorithm::ScheduleComparatorForSwitchDurMinimize>(c.settings);
    EXPECT_EQ(c.expected, compare(conversion, busy, idle));
    // In reversed order the cheaper M2 candidate comes first, so a win reads 0; a tie does not
    // depend on the order.
    EXPECT_EQ(c.expected == 2 ? 2 : 0, compare(conversion, idle, busy));
  }
}

TEST(ScheduleComparatorMinimalConversion, AProbeIsMeasuredAtTheEndOfTheTimeline) {
  ComparatorPlant world;
  const algorithm::ScheduleComparatorForSwitchDurMinimize conversion;
  // M1 has nothing placed yet, so the probe has no end of work to be measured against and costs
  // nothing, like the candidate on M2.
  const Placement emptyProbe = world.candidate("M1", at(10));
  emptyProbe->setPlaceholder(true);
  const Placement onEmpty = world.candidate("M2", at(10));
  EXPECT_EQ(2, compare(conversion, emptyProbe, onEmpty)) << "no schedule end: no changeover";

  // Two placements leave a gap at 10:00. A candidate inside it pays on both sides, 60 + 60 = 120
  // minutes, while a probe with the same begin is measured after the last placement and pays 60.
  world.placed("M1", 8);
  world.placed("M1", 12);
  const Placement between = world.candidate("M1", at(10));  // two neighbours
  const Placement probe = world.candidate("M1", at(10));    // only the last one
  probe->setPlaceholder(true);
  // 60 against 120 prefers the probe, and 60 against nothing prefers M2 in the next check.
  EXPECT_EQ(0, compare(conversion, probe, between));
  EXPECT_EQ(1, compare(conversion, probe, onEmpty));
  EXPECT_EQ(2, compare(conversion, nullptr, between));

  // A trial without pieces has no begin for the tolerance to measure.
  const auto tolerant = decoded<algorithm::ScheduleComparatorForSwitchDurMinimize>(R"({"toleranceDur": "00:10:00"})");
  const Placement empty = world.trial("M1");
  // A tolerance must not change the outcome when one side has no begin, so each result is compared
  // with that of the comparator without tolerance instead of a fixed number.
  EXPECT_EQ(compare(conversion, empty, onEmpty), compare(tolerant, empty, onEmpty));
  EXPECT_EQ(compare(conversion, between, empty), compare(tolerant, between, empty));
}

// ---- maximizeNeedMeet and productionLineShortest ---------------------------------

TEST(ScheduleComparatorDueDate, EarlierDueDateFirstAndNoDueDateLast) {
  struct Case {
    const char* name;
    ptime first, second;
    int expected;
  };
  // A default ptime is not-a-date-time, which stands for an order without a due date.
  const ptime none;
  const std::vector<Case> cases = {
      {"equal", at(9), at(9), 2},
      {"earlier", at(9), at(10), 0},
      {"later", at(10), at(9), 1},
      {"undated against dated", none, at(9), 1},
      {"both undated", none, none, 2},
  };
  // One pair serves all rows; each row overwrites both due dates, so the rows do not depend on
  // each other.
  ComparatorPlant world;
  const Placement a = world.candidate("M1", at(10));
  const Placement b = world.candidate("M1", at(10));
  const algorithm::ScheduleComparatorForDueDate due;
  for (const Case& c : cases) {
    ComparatorPlant::workOrderOf(a)->dueDate = c.first;
    ComparatorPlant::workOrderOf(b)->dueDate = c.second;
    EXPECT_EQ(c.expected, compare(due, a, b)) << c.name;
  }
  ComparatorPlant::workOrderOf(a).reset();
  // The last row left b undated. It needs a date again, because two undated candidates tie and the
  // check expects a to lose.
  ComparatorPlant::workOrderOf(b)->dueDate = at(9);
  EXPECT_EQ(1, compare(due, a, b)) << "no work order is undated";
  EXPECT_EQ(2, compare(due, nullptr, b));
}

TEST(ScheduleComparatorMinProcessDur, ShorterProcessFirstAndNoProcessLast) {
  ComparatorPlant world;
  const Placement hour = world.candidate("M1", at(10), hours(1));
  const Placement twoHours = world.candidate("M1", at(10), hours(2));
  // Built by hand, without an operation and with only a setup piece, since the plant's candidates
  // always have a process piece.
  const Placement setupOnly = aps::TBQ_SharedNew<OperationSchedule>(static_cast<aps::Operation*>(nullptr));
  setupOnly->setupSchedule(aps::TBQ_SharedNew<aps::SetupSchedule>(minutes(5)).get());
  struct Case {
    const char* name;
    Placement first, second;
    int expected;
  };
  // The first candidate is checked before the second, so a first without a process, or a missing
  // one, loses with 1 whatever follows. That is why two candidates without a process give 1 and
  // not the tie 2.
  const std::vector<Case> cases = {
      {"shorter", hour, twoHours, 0},      {"longer", twoHours, hour, 1},
      {"equal", hour, hour, 2},            {"first without process", setupOnly, hour, 1},
      {"second without process", hour, setupOnly, 0}, {"both without process", setupOnly, setupOnly, 1},
      {"no candidate", nullptr, hour, 1},
  };
  const algorithm::ScheduleComparatorForMinProcessDur shortest;
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, compare(shortest, c.first, c.second)) << c.name;
  }
}

// ---- cleanDisinfectionMinimize -----------------------------------------------------

TEST(ScheduleComparatorCleaning, CountsCleaningsBeforeTheCandidateAndInItsOwnPieces) {
  ComparatorPlant world;
  // Only the two cleaning entries count; RINSE is there to show that other categories are ignored.
  // The calculator hands out this list only for M1, whose tables hold data.
  world.calculator->answer->first.json =
      parseJson(R"({"changeCategorys": ["CLEANING_DISINFECTION", "CLEANING_DISINFECTION", "RINSE"]})");
  world.placed("M1", 8);
  const Placement afterCleaning = world.candidate("M1", at(10));  // 2
  const Placement clean = world.candidate("M2", at(10));         // 0
  // On M2 the tables contribute nothing, so this candidate's count comes only from the tags on its
  // own setup and cleanup pieces. Both pieces need a duration here, or there would be nothing to
  // tag.
  const Placement ownPieces = world.candidate("M2", at(10), hours(1), minutes(5), minutes(5));
  ownPieces->getSchedule(ScheduleTypeEnum::setupSchedule)
      ->setExtra("changeCategorys", parseJson(R"(["CLEANING_DISINFECTION"])"));
  ownPieces->getSchedule(ScheduleTypeEnum::cleanupSchedule)
      ->setExtra("changeCategorys", parseJson(R"(["CLEANING_DISINFECTION"])"));

  const algorithm::ScheduleComparatorForResourceTagMinimize cleaning;
  EXPECT_EQ(1, compare(cleaning, afterCleaning, clean));
  EXPECT_EQ(0, compare(cleaning, clean, afterCleaning));
  EXPECT_EQ(2, compare(cleaning, ownPieces, afterCleaning)) << "1 + 1 against 2";
  EXPECT_EQ(2, compare(cleaning, nullptr, clean));
}

// ---- register and settings -----------------------------------------------------------

// A comparator list as its owners bind it: the register merged into the
// decoder's classes.
aps::ScheduleComparator comparatorListOf(const std::string& json) {
  objweave::ClassRegister classes;
  // Names in the list are looked up in these classes, so the merge must come before decoding. A
  // name that is not registered is reported as "miss register".
  classes.merge(aps::Singleton<algorithm::ScheduleComparatorModules>::instance());
  aps::ScheduleComparator list;
  testsupport::decodeInto(parseJson(json), list, false, &classes);
  return list;
}

TEST(ScheduleComparatorModules, ListsNameTheComparatorsInAnyCase) {
  // LONGREST is written in capitals to show that names are matched without regard to case.
  // Decoding longTimeRest also files its set class-wide, so it uses a name of its own.
  const aps::ScheduleComparator list = comparatorListOf(R"({"strategys": [
      {"LONGREST": {"specs": []}}, {"longTimeRest": {"specs": [{"name": "list-test", "value": 1}]}},
      {"minimalConversion": {"toleranceDur": "00:10:00"}}, {"maximizeNeedMeet": {}},
      {"productionLineShortest": {"priority": 2}}, {"cleanDisinfectionMinimize": {}}]})");
  // The comparators keep the order of the settings, so index 2 is minimalConversion and index 5
  // cleanDisinfectionMinimize. The size is asserted first to make those accesses valid.
  ASSERT_EQ(6u, list.strategys.size());
  const auto* conversion =
      dynamic_cast<const algorithm::ScheduleComparatorForSwitchDurMinimize*>(list.strategys[2].get());
  ASSERT_TRUE(conversion);
  ASSERT_TRUE(conversion->toleranceDur);
  EXPECT_EQ(minutes(10), *conversion->toleranceDur);
  EXPECT_TRUE(dynamic_cast<const algorithm::ScheduleComparatorForResourceTagMinimize*>(list.strategys[5].get()));
}

TEST(ScheduleComparatorModules, BadSettingsNameTheKey) {
  struct Case {
    const char* json;
    const char* message;  // a part of the error text
  };
  // A missing and a null specs give the same message. List positions count from zero, so the
  // second element without a value is reported as [1].value. A key known to another comparator,
  // such as toleranceDur, is still rejected where it does not belong.
  const std::vector<Case> cases = {
      {R"({"longRest": {}})", "specs not found"},
      {R"({"longTimeRest": {"specs": null}})", "specs not found"},
      {R"({"longRest": {"specs": {"name": "a", "value": 1}}})", "should be a list"},
      {R"({"longRest": {"specs": [{"name": "a", "value": 1}, {"name": "b"}]}})", "[1].value not found"},
      {R"({"longRest": {"specs": [{"name": "a", "value": 1, "unit": "mm"}]}})", "unknown json key:[unit]"},
      {R"({"maximizeNeedMeet": {"colour": "red"}})", "unknown json key:[colour]"},
      {R"({"cleanDisinfectionMinimize": {"toleranceDur": "00:10:00"}})", "unknown json key:[toleranceDur]"},
      {R"({"fastest": {}})", "fastest miss register"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const testsupport::Thrown thrown =
        testsupport::thrownBy([&] { comparatorListOf(std::string(R"({"strategys": [)") + c.json + "]}"); });
    // Stops here when nothing was thrown, since there would be no error text to search.
    ASSERT_TRUE(thrown.thrown);
    EXPECT_NE(std::string::npos, thrown.what.find(c.message)) << thrown.what;
  }
}

TEST(ScheduleComparatorModules, SettingsAreWrittenBackWithTheirDefaults) {
  // specs is required, so even the shortest settings must name it; an empty list is accepted.
  auto rest = decoded<algorithm::ScheduleComparatorForLongRest>(R"({"specs": []})");
  const Json::Value written = testsupport::encodeOf(rest);
  EXPECT_EQ(Json::Value(Json::arrayValue), written["specs"]);
  EXPECT_EQ(Json::Value(true), written["canProduce"]);
  // The written JSON is decoded once more, so the default rest time has to survive the whole round
  // trip without the test naming its value.
  EXPECT_EQ(rest.longRestTime, decoded<algorithm::ScheduleComparatorForLongRest>(
                                   written.toStyledString().c_str()).longRestTime);
  algorithm::ScheduleComparatorForSwitchDurMinimize conversion;
  EXPECT_EQ(parseJson(R"({"priority": 1})"), testsupport::encodeOf(conversion)) << "no tolerance writes none";
}

}  // namespace
