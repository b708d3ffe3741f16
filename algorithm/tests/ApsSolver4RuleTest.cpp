// The rule solver "solver4Rule": its keys, whole runs on small plants read
// by the data loader (order, assigned indexes, skipped operations, the
// reasons left on every unplaced operation), its console bar and placement
// log, and that a plan does not depend on where objects happen to live.
#include <gtest/gtest.h>
#include <log4cplus/loglevel.h>

#include <boost/make_shared.hpp>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "SolverPlant.h"
#include "algorithm/module/ApsSolver4Rule.h"
#include "algorithm/obj/DefaultSchedulingParameter.h"
#include "fakes/ScriptedScheduleComparator.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/manager/TransportationDurMgr.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "kernel/utility/OperationAssignHelperWithSplit.h"
#include "kernel/utility/OperationAssignHelperWithoutSplit.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Thrown.h"

namespace algorithm_test {
namespace {

using algorithm::ApsSolver4Rule;
using testsupport::at;
using testsupport::onDay;
using testsupport::parseJson;

// The console bar's frame, compared character for character: an empty backlog prints exactly this,
// and other runs add their stars and a newline after it.
const std::string kHeader =
    "\n0%   10   20   30   40   50   60   70   80   90   100%\n|----|----|----|----|----|----|----|----|----|----|\n";

// Wraps the shared parameter in a settings object and adds `members` behind it. Pass bare JSON
// members without braces or a leading comma: the comma is put in here, and only when there is
// something to add, so the empty default still yields valid JSON.
std::string withParameter(const std::string& members = "") {
  return std::string(R"({"schedulingParameter": )") + kSolverParameter + (members.empty() ? "" : ", " + members) + "}";
}

// Records what it is handed and places nothing.
class RecordingHelper : public aps::OperationAssignHelperWithSplit {
 public:
  // Returning false reports the operation as not placed, so a test sees what the solver hands out
  // and in which order without a placement changing the plan.
  bool assign(const Parameter& parameter) const override {
    handed.push_back(parameter.operation->getId());
    return false;
  }
  // Mutable because `assign` is const in the base class.
  mutable std::vector<std::string> handed;
};

// Counts its sorts.
class CountingSelection : public aps::DefaultOperationSelectStrategy {
 public:
  // Counts first, then runs the real ordering, so the run under test behaves as with the default
  // strategy.
  void sort(aps::OperationSortParameter& parameter) const override {
    ++sorts;
    DefaultOperationSelectStrategy::sort(parameter);
  }
  mutable int sorts = 0;
};

// Shared ground for the solver tests: a captured run, a solver built from settings, and a simple
// calendar. Resources are declared before `load`, which builds the context a run then plans.
class RuleSolver : public SolverPlant {
 protected:
  // Runs the solver, returning what it wrote to standard output.
  static std::string run(ApsSolver4Rule& solver, aps::ApsContext& context) {
    // The bar goes to standard output, so it is caught here instead of mixing with the test
    // report.
    testing::internal::CaptureStdout();
    try {
      solver.processSpec(&context);
    } catch (...) {
      // GoogleTest allows one stdout capture at a time. Without ending it here, a run that throws
      // would leave it open and the next `run` would abort; the configuration test below makes two
      // throwing runs in a row.
      testing::internal::GetCapturedStdout();
      throw;
    }
    return testing::internal::GetCapturedStdout();
  }

  // Builds the solver through its module name and JSON. Each call gives a new instance, so the
  // index count starts again; a test that wants it to go on must keep the pointer.
  static boost::shared_ptr<ApsSolver4Rule> solver(const std::string& settings = withParameter()) {
    return module<ApsSolver4Rule>("solver4Rule", settings);
  }

  // One day's calendar 08:00-12:00 and 13:00-17:00 on each of `days` days.
  static std::vector<Interval> shifts(int days) {
    // Days count from 1, and each gives two four-hour intervals with the noon hour between them
    // closed. `shifts(2)` therefore yields four intervals and sixteen working hours.
    std::vector<Interval> calendar;
    for (int d = 1; d <= days; ++d) {
      calendar.push_back({onDay(d, 8), onDay(d, 12)});
      calendar.push_back({onDay(d, 13), onDay(d, 17)});
    }
    return calendar;
  }
};

// Decodes three times: an empty object for the defaults, a full one, then a partial one over the
// already configured solver.
TEST_F(RuleSolver, KeysTheirDefaultsAndWhatEncodingLeavesAlone) {
  ApsSolver4Rule plain;
  testsupport::decodeInto(parseJson("{}"), plain);
  EXPECT_FALSE(plain.getAlwaysReSortOperations());
  EXPECT_FALSE(plain.getSchedulingParameter());
  // The splitting helper is the default, without any key asking for it.
  EXPECT_TRUE(boost::dynamic_pointer_cast<aps::OperationAssignHelperWithSplit>(plain.getAssignHelper()));

  ApsSolver4Rule configured;
  testsupport::decodeInto(
      parseJson(withParameter(R"("alwaysReSortOperations": true, "assignHelper": {"WithoutSplit": {}})")), configured);
  EXPECT_TRUE(configured.getAlwaysReSortOperations());
  EXPECT_TRUE(boost::dynamic_pointer_cast<aps::OperationAssignHelperWithoutSplit>(configured.getAssignHelper()));
  const auto parameter =
      boost::dynamic_pointer_cast<algorithm::DefaultSchedulingParameter>(configured.getSchedulingParameter());
  ASSERT_TRUE(parameter);
  // This end time comes from the shared parameter text, which shows that the nested object was
  // really decoded and not just created.
  EXPECT_EQ(testsupport::timeOf("2021-03-11 00:00:00"), parameter->endTime);

  const Json::Value encoded = testsupport::encodeOf(configured);
  EXPECT_FALSE(encoded.isMember("schedulingParameter")) << encoded.toStyledString();
  // Compares pointers: the same parameter object must still be there after encoding, although the
  // encoded JSON leaves it out.
  EXPECT_EQ(parameter, configured.getSchedulingParameter()) << "encoding leaves the parameter in place";
  EXPECT_TRUE(encoded["alwaysReSortOperations"].asBool());

  // Null and a missing key differ on a solver that is already configured: null drops its
  // parameter, while the missing `alwaysReSortOperations` keeps the value true from before.
  testsupport::decodeInto(parseJson(R"({"schedulingParameter": null})"), configured);
  EXPECT_FALSE(configured.getSchedulingParameter()) << "absent or null: the context's parameter applies";
  EXPECT_TRUE(configured.getAlwaysReSortOperations()) << "absent: unchanged";
}

TEST_F(RuleSolver, AnUnknownKeyInsideTheParameterIsRefusedUnlessLenient) {
  Json::Value json = parseJson(withParameter());
  // Added one level down, so the refusal has to come from decoding the nested parameter and not
  // from the solver's own keys.
  json["schedulingParameter"]["colour"] = "red";
  ApsSolver4Rule strict;
  const testsupport::Thrown thrown = testsupport::thrownBy([&] { testsupport::decodeInto(json, strict); });
  const auto* error = thrown.as<objweave::ParseErrorException>();
  ASSERT_TRUE(error) << thrown.type << " " << thrown.what;
  // The whole text is compared: it names both the enclosing key and the unknown one, which is what
  // a user needs to find the entry.
  EXPECT_EQ("schedulingParameter unknown json key:[colour]", thrown.what);

  ApsSolver4Rule lenient;
  // The third argument turns on lenient decoding: the same JSON is accepted and the parameter is
  // still created.
  testsupport::decodeInto(json, lenient, true);
  EXPECT_TRUE(lenient.getSchedulingParameter());

  // The wrong type and the unknown helper kind below need only name the key at fault; the rest of
  // their wording is left open.
  const testsupport::Thrown notAnObject =
      testsupport::thrownBy([&] { testsupport::decodeInto(parseJson(R"({"schedulingParameter": 3})"), strict); });
  EXPECT_NE(std::string::npos, notAnObject.what.find("schedulingParameter")) << notAnObject.what;
  const testsupport::Thrown badHelper = testsupport::thrownBy(
      [&] { testsupport::decodeInto(parseJson(R"({"assignHelper": {"withHalfSplit": {}}})"), strict); });
  EXPECT_NE(std::string::npos, badHelper.what.find("assignHelper")) << badHelper.what;
}

TEST_F(RuleSolver, AnEmptyBacklogDrawsTheHeaderAndLogsAnEmptyPlacementLog) {
  resource("M1", shifts(1));
  aps::ApsContext context;
  // A is part of the plant but not of the backlog, which is the empty last argument. The solver
  // must leave it alone: no placement, no reason, index 0.
  load(context, {op("A", on({"M1"}))}, {});
  testsupport::LogCapture log;
  EXPECT_EQ(kHeader, run(*solver(), context));
  int placementLogs = 0;
  for (const auto& record : log.records()) {
    // `rfind` with position 0 can match only at the start of the message, so this is a prefix
    // test. Other records in the log do not count.
    if (record.message.rfind("xxxxxxxxx:", 0) == 0) {
      ++placementLogs;
      EXPECT_EQ("xxxxxxxxx:", record.message);
      EXPECT_EQ(log4cplus::INFO_LOG_LEVEL, record.level);
    }
  }
  EXPECT_EQ(1, placementLogs) << log.text();
  const aps::Operation& a = *find(context, "A");
  EXPECT_EQ("-", placement(a));
  EXPECT_TRUE(a.getFailedReason().empty());
  EXPECT_EQ(0u, a.getAssignedIndex());
}

// A is placed, B has no resource to run on, and C could run on M1 but follows B. A failure in the
// middle must not leave the operations behind it without a reason.
TEST_F(RuleSolver, ABlockedRoutingLeavesEveryUnplacedOperationItsReason) {
  resource("M1", shifts(2));
  aps::ApsContext context;
  load(context,
       {op("A", on({"M1"}) + R"(, "nextOperationId": "B")"),
        op("B", R"("operationOnResource": [], "prevOperationId": "A", "nextOperationId": "C")"),
        op("C", on({"M1"}) + R"(, "prevOperationId": "B")")},
       {"A", "B", "C"});
  const std::string console = run(*solver(), context);

  const aps::Operation& a = *find(context, "A");
  EXPECT_EQ("M1 2021-Mar-04 08:00:00-09:00:00", placement(a));
  EXPECT_TRUE(reasons(a).empty());
  // Only B's first reason is fixed here, while C must have exactly one.
  const std::vector<std::string> b = reasons(*find(context, "B"));
  ASSERT_FALSE(b.empty());
  EXPECT_EQ("MAIN_CANDIDATESOURCE_MISSING:", b.front());
  EXPECT_EQ(std::vector<std::string>{"PREVIOUS_OR_NEXT_UN_SCHEDULED:"}, reasons(*find(context, "C")))
      << "never handed out: it waits for B";
  EXPECT_EQ(std::vector<std::string>{}, checkPlan(context));
  // Two of three operations give 33 stars, two thirds of fifty rounded down; a complete run shows
  // 51. The newline must come even though the bar stops short.
  EXPECT_EQ(kHeader + std::string(33, '*') + "\n", console) << "two of three handed out; the line still ends";
}

// The plan check reads the routing from the records the test wrote and the
// transport from its file, not from the context: a link the context lost
// shows as a broken precedence, its transport counted.
TEST_F(RuleSolver, ThePlanCheckSeesEachRoutingLinkWithItsTransport) {
  struct Case {
    const char* name;
    // When set, the link between A and B is removed from the loaded context, while the records the
    // plan check reads still hold it.
    bool cut;
    const char* b;
    std::vector<std::string> problems;
  };
  const std::vector<Case> cases = {
      {"link kept", false, "M2 2021-Mar-04 10:00:00-11:00:00", {}},
      {"link lost in the context", true, "M2 2021-Mar-04 08:00:00-09:00:00",
       {"routing A#0 -> B#0 (NONE, gap 3600s): B#0 begins 2021-03-04 08:00:00, before 2021-03-04 10:00:00 (A#0 "
        "ends 2021-03-04 09:00:00)"}},
  };
  // The transport table is a process-wide instance, so what this test loads would still apply to
  // later tests. Emptying it in a destructor covers an early exit as well.
  struct ForgetTransport {
    ~ForgetTransport() { aps::TransportationDurMgr::instance().updateTransportations({}); }
  } forget;
  resource("M1", shifts(1));
  resource("M2", shifts(1));
  // An hour from M1 to M2 for product P1: A ends at 09:00, so B can begin at 10:00 at the
  // earliest.
  writeFile("input/transportationDuration.json",
            R"([{"productId": "P1", "prevResourceId": "M1", "nextResourceId": "M2", "dur": "01:00:00"}])");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    aps::ApsContext context;
    load(context,
         {op("A", on({"M1"}) + R"(, "nextOperationId": "B")"), op("B", on({"M2"}) + R"(, "prevOperationId": "A")")},
         {"A", "B"});
    // Both directions are cut, so neither operation leads to the other. B then starts with M2's
    // shift at 08:00, two hours too early, and the check must report it.
    if (c.cut) {
      find(context, "A")->setNext4Routings(nullptr);
      find(context, "B")->setPrev4Routings(nullptr);
    }
    run(*solver(), context);
    EXPECT_EQ(c.b, placement(*find(context, "B")));
    EXPECT_EQ(c.problems, checkPlan(context));
  }
}

// A stays where a forward run put it, M1 08:00-09:00; B then goes backwards
// from the end of its window on M2, an hour's transport from M1. Searching
// backwards looks at no predecessor: a placement beginning before A's end
// and the transport is refused.
TEST_F(RuleSolver, ABackwardPlacementNeverBeginsBeforeAPredecessorOnThePlan) {
  // Each case sets only the end of B's window; the outcome follows from it.
  struct Case {
    const char* windowEnd;
    const char* b;
    std::vector<std::string> reasons;
  };
  // B takes an hour and is laid back from the window's end. An end of 09:30 means a start at
  // 08:30, while A runs; 10:30 means 09:30, after A but before the transport ends at 10:00; 11:30
  // means 10:30, which is late enough.
  const std::vector<Case> cases = {
      {"2021-03-04 09:30:00", "-", {"TIME_NOT_FOUND:CM2,"}},  // while A runs
      {"2021-03-04 10:30:00", "-", {"TIME_NOT_FOUND:CM2,"}},  // during the transport
      {"2021-03-04 11:30:00", "M2 2021-Mar-04 10:30:00-11:30:00", {}},
  };
  // Clears the process-wide transport table on every way out, including the early return of the
  // `ASSERT_EQ` in the loop.
  struct ForgetTransport {
    ~ForgetTransport() { aps::TransportationDurMgr::instance().updateTransportations({}); }
  } forget;
  resource("M1", shifts(1));
  resource("M2", shifts(1));
  writeFile("input/transportationDuration.json",
            R"([{"productId": "P1", "prevResourceId": "M1", "nextResourceId": "M2", "dur": "01:00:00"}])");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.windowEnd);
    aps::ApsContext context;
    load(context,
         {op("A", on({"M1"}) + R"(, "nextOperationId": "B")"), op("B", on({"M2"}) + R"(, "prevOperationId": "A")")},
         {"A"});
    run(*solver(), context);
    // An assertion that ends the test, because the expected times for B mean nothing unless A
    // occupies exactly this hour.
    ASSERT_EQ("M1 2021-Mar-04 08:00:00-09:00:00", placement(*find(context, "A")));
    // The second run is given B alone. A keeps its placement from the first run and is not handed
    // out again.
    context.backlogOperations.clear();
    for (const boost::shared_ptr<aps::Operation>& operation : context.operations) {
      if (operation->getId() == "B") context.backlogOperations.push_back(operation);
    }
    // The same kind of parameter with the direction reversed and the case's window end filled in.
    // It goes to a new solver, while the context with A's placement is kept.
    const std::string backwards =
        std::string(R"({"schedulingParameter": {"sortStrategyForResource": {"strategies": []},
            "sortStrategyForOperation": {"strategies": []}, "assignStrategyForOperation": {"EarliestAvailable": {}},
            "scheduleDirection": "Reverse", "beginTime": "2021-03-04 00:00:00", "endTime": ")") +
        c.windowEnd + "\"}}";
    run(*solver(backwards), context);
    EXPECT_EQ(c.b, placement(*find(context, "B")));
    EXPECT_EQ(c.reasons, reasons(*find(context, "B")));
    EXPECT_EQ(std::vector<std::string>{}, checkPlan(context));
  }
}

// Both resources are free from 08:00, so lack of time is not the cause: the comparator refuses
// every placement and gives no reason. The operation must still end up with one entry for each
// main candidate.
TEST_F(RuleSolver, AnOperationRefusedWithoutAWordIsToldNoTimeWasFoundOnItsMainResources) {
  resource("M1", shifts(1));
  resource("M2", shifts(1));
  aps::ApsContext context;
  load(context, {op("X", on({"M1", "M2"}))}, {"X"});
  const auto rule = solver();
  // Replaced after decoding, through the pointer the solver itself holds, so the next run uses it.
  // The answer 3 rejects a placement; the next test answers 2, which lets it stand without a
  // preference.
  rule->getSchedulingParameter()->sortStrategyForResource = boost::make_shared<fakes::ScriptedScheduleComparator>(
      [](const aps::OperationSchedule*, const aps::OperationSchedule*) { return 3; });
  run(*rule, context);
  EXPECT_EQ((std::vector<std::string>{"TIME_NOT_FOUND:CM1,", "TIME_NOT_FOUND:CM2,"}), reasons(*find(context, "X")));
  EXPECT_EQ(std::vector<std::string>{}, checkPlan(context));
}

// Each main candidate of a splittable operation is tried on a piece of its
// own; one more candidate must cost one more placement and a bounded number
// of comparisons, not a comparison with every candidate tried before it.
TEST_F(RuleSolver, ComparisonsGrowWithTheCandidatesNotWithTheirSquare) {
  std::vector<std::string> ids;
  for (int i = 1; i <= 60; ++i) {
    ids.push_back("M" + std::to_string(i));
    resource(ids.back(), shifts(1));
  }
  // Two sizes show the growth: 20 candidates allow 39 comparisons and 60 allow 119. Comparing each
  // with all tried before it would take 190 for the 20 alone, counting pairs only.
  for (const std::size_t count : {std::size_t(20), ids.size()}) {
    SCOPED_TRACE(count);
    aps::ApsContext context;
    load(context, {op("X", on(std::vector<std::string>(ids.begin(), ids.begin() + count)))}, {"X"});
    const auto rule = solver();
    std::size_t comparisons = 0;
    rule->getSchedulingParameter()->sortStrategyForResource = boost::make_shared<fakes::ScriptedScheduleComparator>(
        [&comparisons](const aps::OperationSchedule*, const aps::OperationSchedule*) {
          ++comparisons;
          return 2;
        });
    run(*rule, context);
    // Without a preference the first candidate tried keeps the lead.
    EXPECT_EQ("M1 2021-Mar-04 08:00:00-09:00:00", placement(*find(context, "X")));
    // One check of each placement on its own, one against the leader.
    EXPECT_EQ(2 * count - 1, comparisons);
  }
}

TEST_F(RuleSolver, WithoutAResourceRankingTheFirstPlacementFoundIsTaken) {
  resource("M1", shifts(1));
  // M2 is free from 06:00, two hours before M1. With `sortStrategyForResource` left out of the
  // settings nothing weighs the two, so M1 wins by being listed first.
  resource("M2", {{at(6), at(7)}});
  aps::ApsContext context;
  load(context, {op("X", on({"M1", "M2"}))}, {"X"});
  run(*solver(R"({"schedulingParameter": {"sortStrategyForOperation": {"strategies": []},
      "assignStrategyForOperation": {"EarliestAvailable": {}}, "beginTime": "2021-03-04 00:00:00"}})"),
      context);
  EXPECT_EQ("M1 2021-Mar-04 08:00:00-09:00:00", placement(*find(context, "X")));
}

// One solver plans two fresh contexts. The plant is the same each time, so the placements repeat,
// but the index count belongs to the solver and goes on: 1 and 2, then 3 and 4.
TEST_F(RuleSolver, IndexesGoOnFromRunToRunAndTheOwnParameterStaysInstalled) {
  resource("M1", shifts(2));
  const auto rule = solver();
  for (unsigned long first : {1ul, 3ul}) {
    aps::ApsContext context;
    load(context, {op("A", on({"M1"})), op("B", on({"M1"}))}, {"A", "B"});
    run(*rule, context);
    EXPECT_EQ(first, find(context, "A")->getAssignedIndex());
    EXPECT_EQ(first + 1, find(context, "B")->getAssignedIndex());
    // The solver puts its own parameter into the context it plans, as the same object and not a
    // copy. It must still be there once the run is over.
    EXPECT_EQ(rule->getSchedulingParameter(), context.schedulingParameter);
    EXPECT_EQ("M1 2021-Mar-04 08:00:00-09:00:00", placement(*find(context, "A")));
    EXPECT_EQ("M1 2021-Mar-04 09:00:00-10:00:00", placement(*find(context, "B")));
  }
  EXPECT_EQ(4u, rule->getPlacementCount());
}

// A is split and its part A_0 holds its whole quantity, so handing out A as well would plan the
// same work twice. The part itself must go out.
TEST_F(RuleSolver, AWholeOperationWithNothingLeftIsSkippedAndAPartIsAlwaysHandedOut) {
  resource("M1", shifts(1));
  aps::ApsContext context;
  load(context, {op("A", on({"M1"})), op("A_0", on({"M1"}) + R"(, "parentId": "A")"), op("B", on({"M1"}))}, {"A", "B"});
  aps::Operation& a = *find(context, "A");
  ASSERT_EQ(0.0, a.getLeftQuantity()) << "its one part holds all of it";
  // The part was not in the list given to `load`, so it is appended by hand. The backlog is now A,
  // B, A_0.
  context.backlogOperations.push_back(a.getSplittedOperations().front());

  const auto helper = boost::make_shared<RecordingHelper>();
  // The helper comes in through the constructor. The settings decoded next have no `assignHelper`
  // key, so it stays in place.
  ApsSolver4Rule rule(helper);
  testsupport::decodeInto(parseJson(withParameter()), rule);
  testsupport::LogCapture log;
  run(rule, context);
  EXPECT_EQ((std::vector<std::string>{"B", "A_0"}), helper->handed);
  // A skipped operation uses up no index: A keeps 0 and B, the next in line, gets 1. Since the
  // helper places nothing, the indexes count operations handed out, not those placed.
  EXPECT_EQ(0u, a.getAssignedIndex());
  EXPECT_EQ(1u, find(context, "B")->getAssignedIndex());
  EXPECT_EQ(2u, find(context, "A_0")->getAssignedIndex());
  EXPECT_TRUE(
      log.contains(log4cplus::INFO_LOG_LEVEL,
                   "xxxxxxxxx:operation:B,false, priority:0 index:1\noperation:A_0,false, priority:0 index:2\n"))
      << log.text();
}

// A is skipped because its part holds everything, yet it must trigger a new sort just as B does.
TEST_F(RuleSolver, ReSortingFollowsEveryHandedOutOperationSkippedOnesToo) {
  resource("M1", shifts(1));
  for (bool always : {false, true}) {
    aps::ApsContext context;
    load(context, {op("A", on({"M1"})), op("A_0", on({"M1"}) + R"(, "parentId": "A")"), op("B", on({"M1"}))},
         {"A", "B"});
    const auto rule = solver(withParameter(always ? R"("alwaysReSortOperations": true)" : ""));
    const auto counting = boost::make_shared<CountingSelection>();
    // Built by hand and not decoded, so it must be told the scheduling direction before it
    // replaces the configured strategy.
    counting->init(rule->getSchedulingParameter()->scheduleDirection);
    rule->getSchedulingParameter()->sortStrategyForOperation = counting;
    run(*rule, context);
    // The backlog holds two operations, A and B. Without the key there is the one sort at the
    // start; with it there is one more after each, making three.
    EXPECT_EQ(always ? 3 : 1, counting->sorts) << "once, then after A (skipped) and B";
  }
}

// The first field after the id is the flag under test. G and W1#GH, the two steps ahead of D,
// print true; D, which carries the spec itself, and X, which is linked to nothing, print false.
TEST_F(RuleSolver, ThePlacementLogTellsWhichOperationsFeedACoater) {
  resource("M1", shifts(2));
  aps::ApsContext context;
  const std::string coating = R"("specs": [{"strSpec": {"name": "膜系", "value": "low-e"}}])";
  load(context,
       {op("G", on({"M1"}) + R"(, "priority": 3, "nextOperationId": "W1#GH")"),
        op("W1#GH", on({"M1"}) + R"(, "prevOperationId": "G", "nextOperationId": "D")"),
        op("D", on({"M1"}) + R"(, "prevOperationId": "W1#GH", )" + coating),
        op("X", on({"M1"}) + R"(, "priority": -2)")},
       {"G", "W1#GH", "D", "X"});
  testsupport::LogCapture log;
  run(*solver(), context);
  EXPECT_TRUE(log.contains(log4cplus::INFO_LOG_LEVEL,
                           "xxxxxxxxx:operation:G,true, priority:3 index:1\noperation:W1#GH,true, priority:0 index:2\n"
                           "operation:D,false, priority:0 index:3\noperation:X,false, priority:-2 index:4\n"))
      << log.text();
}

TEST_F(RuleSolver, FiftyOneStarsWhateverTheBacklogSize) {
  resource("M1", shifts(40));
  // Sizes below, at and above the number of stars: one operation may have to draw many stars, and
  // with 1000 most draw none. The total must come out the same.
  for (int size : {1, 7, 51, 1000}) {
    SCOPED_TRACE(size);
    std::vector<std::string> records;
    std::vector<std::string> ids;
    for (int i = 0; i < size; ++i) {
      ids.push_back("O" + std::to_string(i));
      // One minute each, so the largest backlog needs 1000 minutes. At 480 working minutes a day
      // that ends on the third of forty days, and every operation fits.
      records.push_back(op(ids.back(), on({"M1"}, "00:01:00")));
    }
    aps::ApsContext context;
    load(context, records, ids);
    EXPECT_EQ(kHeader + std::string(51, '*') + "\n", run(*solver(), context));
    EXPECT_EQ(std::vector<std::string>{}, checkPlan(context));
  }
}

// Three routings over three resources with breaks in their calendars, some
// steps with alternatives, ordered by "dumoFirst"; planned in two contexts
// built at different addresses.
TEST_F(RuleSolver, APlantPlannedTwiceGivesTheSamePlanInsideItsCalendars) {
  resource("M1", shifts(3));
  // M2 offers ten hours in all, less than the 10:15 that C2 and B3 ask of it together. The two
  // plans must therefore agree under shortage too, not only where everything has room.
  resource("M2", {{at(10), at(11)}, {onDay(2, 8), onDay(2, 17)}});
  resource("M3", shifts(3));
  const std::string coating = R"("specs": [{"strSpec": {"name": "膜系", "value": "low-e"}}])";
  const std::vector<std::string> records = {
      op("A1", on({"M1", "M2"}, "02:30:00") + R"(, "nextOperationId": "A2")"),
      op("A2", on({"M3"}, "05:00:00") + R"(, "prevOperationId": "A1", "nextOperationId": "A3")"),
      op("A3", on({"M2", "M3"}, "01:00:00") + R"(, "prevOperationId": "A2")"),
      op("B1", on({"M1"}, "03:00:00") + R"(, "nextOperationId": "B2#GH")"),
      op("B2#GH", on({"M3"}, "01:00:00") + R"(, "prevOperationId": "B1", "nextOperationId": "B3")"),
      op("B3", on({"M2"}, "00:45:00") + R"(, "prevOperationId": "B2#GH", )" + coating),
      op("C1", on({"M1", "M3"}, "04:00:00")),
      op("C2", on({"M2"}, "09:30:00"))};
  const std::vector<std::string> backlog = {"A1", "A2", "A3", "B1", "B2#GH", "B3", "C1", "C2"};
  const std::string settings = R"({"schedulingParameter": {"sortStrategyForResource": {"strategies": []},
      "sortStrategyForOperation": {"strategies": [{"dumoFirst": {}}]},
      "assignStrategyForOperation": {"EarliestAvailable": {}},
      "beginTime": "2021-03-04 00:00:00", "endTime": "2021-03-11 00:00:00"}})";

  std::vector<std::string> plans;
  // Holds one block per pass, of different sizes, until the test ends. Freed after its pass, a
  // block could be reused and the second context might land on the same addresses as the first.
  std::vector<std::unique_ptr<char[]>> shifted;
  for (int pass = 0; pass < 2; ++pass) {
    shifted.emplace_back(new char[4096 * (pass + 1)]);
    aps::ApsContext context;
    load(context, records, backlog);
    run(*solver(settings), context);
    EXPECT_EQ(std::vector<std::string>{}, checkPlan(context));
    // The plan as text: one line per operation in backlog order, with its placement and then its
    // reasons. A changed reason thus counts as a difference just like a moved time.
    std::string plan;
    for (const std::string& id : backlog) {
      const aps::Operation& operation = *find(context, id);
      plan += id + ": " + placement(operation);
      for (const std::string& reason : reasons(operation)) plan += " " + reason;
      plan += "\n";
    }
    plans.push_back(plan);
  }
  EXPECT_EQ(plans[0], plans[1]);
  // Two plans with nothing placed would also be equal. An unplaced operation reads "-", so this
  // makes sure that at least B1 has a place.
  EXPECT_EQ(std::string::npos, plans[0].find("B1: -")) << plans[0];
}

TEST_F(RuleSolver, AConfigurationThatCannotOrderOrTimeOperationsIsAClearError) {
  resource("M1", shifts(1));
  aps::ApsContext context;
  load(context, {op("A", on({"M1"}))}, {"A"});
  // Built without settings, so it has no parameter of its own and must use the one in the context,
  // which cannot order operations yet.
  ApsSolver4Rule rule;
  const testsupport::Thrown unordered = testsupport::thrownBy([&] { run(rule, context); });
  EXPECT_EQ(
      "module solver4Rule: the chain lacks \"confLoader\" before this module: the context has no scheduling "
      "parameter (\"sortStrategyForOperation\") to plan with",
      unordered.what);

  // Repairs only the first fault, on the same context. The failed run must have left A in the
  // backlog, or the second error could not name it.
  auto selection = boost::make_shared<aps::DefaultOperationSelectStrategy>();
  context.schedulingParameter->sortStrategyForOperation = selection;
  context.schedulingParameter->setDirection(aps::DirectionEnum::Positive);
  const testsupport::Thrown untimed = testsupport::thrownBy([&] { run(rule, context); });
  EXPECT_EQ(
      "solver4Rule: operation:A has no assign strategy and the scheduling parameter has no "
      "\"assignStrategyForOperation\"",
      untimed.what);
}

}  // namespace
}  // namespace algorithm_test
