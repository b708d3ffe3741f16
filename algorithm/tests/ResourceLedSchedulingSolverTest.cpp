// The resource-led solver "resourceLedSchedulingSolver": its keys, runs on
// small plants read by the data loader (which resources are served and in
// which order, where a run ends, neighbours placed with an operation) and
// the cut or fill of a run's last operation to a continuous-production
// cycle. Every plan is checked by the independent plan check.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "SolverPlant.h"
#include "algorithm/module/ApsSolver4Rule.h"
#include "algorithm/module/ResourceLedSchedulingSolver.h"
#include "algorithm/strategy/continueCondition/OperationContinueRule.h"
#include "algorithm/strategy/continueCondition/ResourceContinueRules.h"
#include "algorithm/strategy/scheduleCompare/ScheduleComparatorForEarlistBeginTime.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "algorithm/strategy/continueCondition/OperationCompareValues.h"
#include "fakes/RecordingOperation.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Solution.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "kernel/strategy/ResourceCompareStrategy.h"
#include "kernel/strategy/ScheduleComparator.h"
#include "log4cplus/loglevel.h"
#include "testsupport/Json.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace algorithm_test {
namespace {

using algorithm::ResourceLedSchedulingSolver;
using testsupport::at;
using namespace testsupport::timenames;

// Runs the resource-led solver on small plants and compares the runs it logs, the places its
// operations get and the reasons it leaves behind with values worked out by hand. A test first
// declares its resources and calendars, then loads operations into a context, then changes loaded
// resources if it needs to, and last runs the solver. The run works on that same context, so
// placements are read from it afterwards, while the committed steps are kept in the fixture until
// the next run. Some tests skip the plant and check the decoded settings or the choice of the next
// operation directly.
class ResourceLedRuns : public SolverPlant {
 protected:
  static boost::shared_ptr<ResourceLedSchedulingSolver> solver(const std::string& settings = "{}") {
    return module<ResourceLedSchedulingSolver>("resourceLedSchedulingSolver", settings);
  }

  // The solver's parameter, as a rule solver decodes it: forwards over the
  // test week from the test day's midnight, at the earliest free time.
  static void useSolverParameter(aps::ApsContext& context) {
    // A rule solver is made just to decode the parameter from JSON; the context keeps the
    // parameter, and the solver itself is dropped at the end of the statement.
    context.schedulingParameter =
        module<algorithm::ApsSolver4Rule>("solver4Rule", std::string(R"({"schedulingParameter": )") +
                                                             kSolverParameter + "}")
            ->getSchedulingParameter();
  }

  // Runs the solver; the "Continue Operations:" lines it logged, one per run.
  std::vector<std::string> run(aps::ApsContext& context, const std::string& settings = "{}") {
    // The parameter has to be in the context before processSpec, and it is decoded before the
    // capture opens, so the records below come from making and running the solver under test.
    useSolverParameter(context);
    testsupport::LogCapture log;
    solver(settings)->processSpec(&context);
    std::vector<std::string> runs;
    // Emptied here so that a test calling run several times sees the steps of its latest call.
    steps.clear();
    for (const testsupport::LogCapture::Record& record : log.records()) {
      if (record.level != log4cplus::INFO_LOG_LEVEL) continue;
      // A result of 0 means that the message begins with the text; one that merely contains it is
      // not counted.
      if (record.message.find("aps::Resource:") == 0) runs.push_back(record.message);
      if (record.message.find("cur operation:") == 0) steps.push_back(record.message);
    }
    return runs;
  }

  // A resource with that calendar, also when an earlier case of the test
  // made it.
  void reopen(const std::string& id, const std::vector<Interval>& calendar) {
    // A test that loops over cases calls this once a case: the first call declares the resource,
    // later ones just replace its calendar. It has to come before load, which builds the plant for
    // the case.
    if (calendars.count(id)) {
      calendars[id] = calendar;
    } else {
      resource(id, calendar);
    }
  }

  // The "cur operation:" lines of the last run, one per committed step.
  std::vector<std::string> steps;

  // Gives access to a resource of the loaded context, so that a test can set a group or a cycle
  // after load. The reference is good as long as the context holds the resource; an unknown id
  // throws and fails the test.
  aps::Resource& resourceOf(aps::ApsContext& context, const std::string& id) {
    for (const auto& resource : context.resources) {
      if (resource->resourceId == id) return *resource;
    }
    throw std::runtime_error("no resource " + id);
  }

  // The process piece's begin and end of the first placed part, "-" when
  // nothing of it is placed.
  static std::string where(const aps::ApsContext& context, const std::string& id) {
    return placement(*find(context, id));
  }
};

// ---- keys ----------------------------------------------------------------------

TEST_F(ResourceLedRuns, NoKeysServeTheUngroupedResourcesWithoutLimitsRankingByEarliestBegin) {
  const boost::shared_ptr<ResourceLedSchedulingSolver> plain = solver();
  EXPECT_EQ("", plain->resourceGroup);
  // An absent id list is not the same as an empty one: without a list the ungrouped resources are
  // served, with [] none is.
  EXPECT_FALSE(plain->resourceIds);
  EXPECT_TRUE(plain->schedulingStrategies.empty());
  EXPECT_TRUE(plain->resourceContinueRules.empty());
  ASSERT_TRUE(plain->operationContinueRule);
  EXPECT_TRUE(plain->operationContinueRule->rules.empty());
  EXPECT_FALSE(plain->operationContinueRule->isContinueMode());
  EXPECT_TRUE(plain->operationSortStrategyForHeader->strategies.empty());
  EXPECT_TRUE(plain->resourceSelectionStrategyForHeader->strategies.empty());
  // The header comparator is the one part that isn't empty by default: it holds a single strategy,
  // the earliest begin time.
  ASSERT_EQ(1u, plain->bestScheduleComparatorForHeader->strategys.size());
  EXPECT_TRUE(dynamic_cast<algorithm::ScheduleComparatorForEarlistBeginTime*>(
      plain->bestScheduleComparatorForHeader->strategys.front().get()));

  const boost::shared_ptr<ResourceLedSchedulingSolver> full = solver(R"({
      "resourceGroup": "G", "resourceIds": ["R1"],
      "operationSortStrategyForHeader": [{"priorityForOperation": {}}],
      "resourceContinueRules": [{"MaxOperationCountLimit": {"count": 3}}],
      "operationContinueRules": [{"sameProduct": {}}],
      "resourceSelectionStrategyForHeader": [{"earliestAvailable": {}}],
      "bestScheduleComparatorForHeader": {"strategys": [{"longRest": {"specs": []}}, {"earlistBeginTime": {}}]}})");
  EXPECT_EQ("G", full->resourceGroup);
  EXPECT_EQ(std::set<std::string>{"R1"}, *full->resourceIds);
  EXPECT_EQ(1u, full->operationSortStrategyForHeader->strategies.size());
  ASSERT_EQ(1u, full->resourceContinueRules.size());
  // The cast to a reference throws std::bad_cast for another class, so a wrongly bound rule fails
  // here and its count is not read.
  EXPECT_EQ(3u, dynamic_cast<algorithm::MaxOperationCountLimit&>(*full->resourceContinueRules[0]).count);
  EXPECT_EQ(1u, full->operationContinueRule->rules.size());
  EXPECT_EQ(1u, full->resourceSelectionStrategyForHeader->strategies.size());
  EXPECT_EQ(2u, full->bestScheduleComparatorForHeader->strategys.size());

  // A JSON null counts as no list, just like leaving the key out.
  EXPECT_FALSE(solver(R"({"resourceIds": null})")->resourceIds);

  // The classes merged for those keys do not stay in the register.
  const objweave::ClassRegisterBase& selection = aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::RESOURCE_COMPARE);
  for (const char* name : {"MaxOperationCountLimit", "sameProduct", "earlistBeginTime"}) {
    EXPECT_FALSE(selection.getTable().count(objweave::ClassRegisterBase::normalizeName(name))) << name;
  }
}

TEST_F(ResourceLedRuns, AnUnknownSchedulingStrategyIsLoggedAndIgnored) {
  // The capture must be open before the solver is made, because the unknown name is reported while
  // the settings are bound, not during a run.
  testsupport::LogCapture log;
  const boost::shared_ptr<ResourceLedSchedulingSolver> made =
      solver(R"({"schedulingStrategy": ["schedulingWithNext", "withNext"]})");
  EXPECT_EQ(std::set<ResourceLedSchedulingSolver::SchedulingStrategy>{ResourceLedSchedulingSolver::schedulingWithNext},
            made->schedulingStrategies);
  std::vector<std::string> errors;
  for (const auto& record : log.records()) {
    if (record.level == log4cplus::ERROR_LOG_LEVEL) errors.push_back(record.message);
  }
  // Comparing the whole list also proves that the valid name beside the unknown one logged no
  // error.
  EXPECT_EQ(std::vector<std::string>{"schedule strategy:withNext is not supported, only[ "
                                     "schedulingWithNext,schedulingWithPrev, are supported!"},
            errors);
}

TEST_F(ResourceLedRuns, MalformedKeysAreBindingErrors) {
  struct Case {
    const char* settings;
    const char* error;
  };
  // One case has a value of the wrong JSON type; the other three name an unknown class in a
  // different key each. The expected text is a part of the message, so its wording around that
  // part is free to change.
  const std::vector<Case> cases = {
      {R"({"resourceIds": "R1"})", "resourceIds should be a list"},
      {R"({"resourceContinueRules": [{"NoSuchLimit": {}}]})", "NoSuchLimit"},
      {R"({"operationContinueRules": [{"noSuchValue": {}}]})", "noSuchValue"},
      {R"({"bestScheduleComparatorForHeader": {"strategys": [{"noSuchComparator": {}}]}})", "noSuchComparator"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    const testsupport::Thrown thrown = testsupport::thrownBy([&] { solver(c.settings); });
    ASSERT_TRUE(thrown.thrown);
    EXPECT_NE(std::string::npos, thrown.what.find(c.error)) << thrown.what;
  }
}

// A continue value read from a table by the candidate's id.
class ResourceLedTableValue : public algorithm::OperationCompareValueBase {
 public:
  explicit ResourceLedTableValue(std::map<std::string, double> table) : values(std::move(table)) {}
  // The candidate is the first member of the parameter. A candidate that the table lacks makes
  // at() throw, so a gap in a case can't pass for a value.
  double getValue(const Parameter& parameter) const override { return values.at(parameter.first->getId()); }
  std::map<std::string, double> values;
};

// getContinue compares the candidates extractor by extractor. A negative value rules a candidate
// out, the lowest of the others wins, and a tie goes on to the next extractor; what is still tied
// at the end goes to the earliest in the list.
TEST(ResourceLedContinue, TheSmallestNonNegativeValueContinuesTheRun) {
  struct Case {
    const char* name;
    std::vector<std::map<std::string, double>> values;  // per extractor, by candidate
    std::string chosen;                                // "" when none may continue
  };
  // In the first tie case X and Y share 0 and Z drops out with 5, so Z's 0 in the second table no
  // longer counts and Y wins with 2 against 3. In the last case the second table rules out both
  // remaining candidates, yet X is returned: null is the answer when the first extractor already
  // rules out everyone.
  const std::vector<Case> cases = {
      {"no extractors: the first", {}, "X"},
      {"smaller is better", {{{"X", 2}, {"Y", 1}, {"Z", 3}}}, "Y"},
      {"equal keeps the first", {{{"X", 1}, {"Y", 1}, {"Z", 1}}}, "X"},
      {"a ruled-out first gives way", {{{"X", -1}, {"Y", 4}, {"Z", -1}}}, "Y"},
      {"all ruled out: none", {{{"X", -1}, {"Y", -1}, {"Z", -1}}}, ""},
      {"tie, then the second extractor decides", {{{"X", 0}, {"Y", 0}, {"Z", 5}}, {{"X", 3}, {"Y", 2}, {"Z", 0}}},
       "Y"},
      {"tie, then both ruled out: decided for the first", {{{"X", 0}, {"Y", 0}, {"Z", 0}}, {{"X", -1}, {"Y", -1}, {"Z", -1}}},
       "X"},
  };
  fakes::RecordingOperation previous("P");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fakes::RecordingOperation x("X"), y("Y"), z("Z");
    ResourceLedSchedulingSolver solver;
    // The order of the rules is their rank, so the first table of a case decides before the
    // second.
    for (const auto& table : c.values) solver.operationContinueRule->rules.push_back(boost::make_shared<ResourceLedTableValue>(table));
    std::list<aps::Operation*> candidates{&x, &y, &z};
    aps::Operation* chosen = solver.getContinue(candidates, &previous);
    EXPECT_EQ(c.chosen, chosen ? chosen->getId() : "");
    // The pick is taken out of the caller's list, leaving two of three; when none may continue,
    // the list keeps all three.
    EXPECT_EQ(c.chosen.empty() ? 3u : 2u, candidates.size());
  }
}

// A step orders its continuation picks once: on seeded candidate lists
// (one to three extractors, values ruled out, tied or NaN) the order must be
// the one repeated `getContinue` calls take, ending where they answer null.
TEST(ResourceLedContinue, TheStepsOrderIsTheOrderOfRepeatedPicks) {
  fakes::RecordingOperation previous("P");
  // Zero stands here twice, which makes ties more frequent, and the other entries cover ruled-out,
  // distinct and NaN values.
  const double kValues[] = {-1, 0, 0, 1, 2, 3, std::numeric_limits<double>::quiet_NaN()};
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // The engine's raw output is used with a modulo, as the standard fixes that sequence for a
    // given seed while it leaves the distributions to the library. A failing seed can thus be
    // repeated elsewhere.
    std::mt19937 random(seed);
    const int size = 1 + static_cast<int>(random() % 9);
    // Owns the operations while the lists hold plain pointers; growth of the vector moves the
    // owners, not the operations, so those pointers stay valid.
    std::vector<std::unique_ptr<fakes::RecordingOperation>> operations;
    std::list<aps::Operation*> candidates;
    for (int i = 0; i < size; ++i) {
      operations.push_back(std::make_unique<fakes::RecordingOperation>("C" + std::to_string(i)));
      candidates.push_back(operations.back().get());
    }
    ResourceLedSchedulingSolver solver;
    // Gives 0 to 3 extractors; with 0 nothing is ruled out and the order is that of the list.
    const int extractors = static_cast<int>(random() % 4);
    for (int e = 0; e < extractors; ++e) {
      std::map<std::string, double> table;
      for (const auto& operation : operations) table[operation->getId()] = kValues[random() % 7];
      solver.operationContinueRule->rules.push_back(boost::make_shared<ResourceLedTableValue>(table));
    }
    std::string picked;
    // Each pick shortens the list it is given, so the picks work on a copy and continueOrder below
    // still gets the full list.
    std::list<aps::Operation*> left = candidates;
    // Ends at the first null, when the list is used up or the rest is ruled out. Candidates left
    // over at that point must be absent from continueOrder's result too.
    for (aps::Operation* pick = solver.getContinue(left, &previous); pick; pick = solver.getContinue(left, &previous)) {
      picked += pick->getId() + " ";
    }
    std::string ordered;
    for (const aps::Operation* operation : solver.continueOrder(candidates, &previous)) ordered += operation->getId() + " ";
    EXPECT_EQ(picked, ordered);
  }
}

// ---- runs ----------------------------------------------------------------------

TEST_F(ResourceLedRuns, TheFirstServedResourceTakesWhatItCanBeforeTheNext) {
  // R1 is open four hours, R2 all day, G1 (grouped) is never served.
  resource("R1", {{at(0), at(4)}});
  resource("R2", {{at(0), at(23)}});
  resource("G1", {{at(0), at(23)}});
  aps::ApsContext context;
  // A names G1 and R2 before R1 and still goes to R1, so an operation's own list doesn't set the
  // order of service. A and B fill R1's four hours, and C, which finds no room there, starts on R2
  // at midnight.
  load(context,
       {op("A", on({"G1", "R2", "R1"}, "02:00:00")), op("B", on({"R1", "R2"}, "02:00:00")),
        op("C", on({"R1", "R2"}, "02:00:00"))},
       {"A", "B", "C"});
  // The group is set on the loaded resource, so it has to follow load and come before the run,
  // which serves ungrouped resources.
  resourceOf(context, "G1").groupId = "G";
  const std::vector<std::string> runs = run(context);
  // The run that finds nothing more for R1 ends its service.
  EXPECT_EQ((std::vector<std::string>{"aps::Resource:CR1 Continue Operations:A,B,",
                                      "aps::Resource:CR1 Continue Operations:",
                                      "aps::Resource:CR2 Continue Operations:C,"}),
            runs);
  EXPECT_EQ("R1 2021-Mar-04 00:00:00-02:00:00", where(context, "A"));
  EXPECT_EQ("R1 2021-Mar-04 02:00:00-04:00:00", where(context, "B"));
  EXPECT_EQ("R2 2021-Mar-04 00:00:00-02:00:00", where(context, "C"));
  EXPECT_EQ(std::vector<std::string>{}, checkPlan(context));
}

TEST_F(ResourceLedRuns, AComparatorListThatPrefersNothingKeepsTheFirstPlaceableCandidate) {
  resource("R1", {{at(0), at(23)}});
  aps::ApsContext context;
  load(context, {op("A", on({"R1"})), op("B", on({"R1"}))}, {"A", "B"});
  // The empty list replaces the default comparator, so no candidate beats another and A, loaded
  // first, stays the head.
  EXPECT_EQ(std::vector<std::string>{"aps::Resource:CR1 Continue Operations:A,B,"},
            run(context, R"({"bestScheduleComparatorForHeader": {"strategys": []}})"));
  EXPECT_EQ(std::vector<std::string>{}, checkPlan(context));
}

TEST_F(ResourceLedRuns, TheHeaderOrderPicksTheHeadOfEachRun) {
  struct Case {
    const char* order;
    std::vector<std::string> runs;
  };
  // One operation a run, so every pick is a head; A takes two hours, B one.
  const std::vector<Case> cases = {
      {"ASC", {"aps::Resource:CR1 Continue Operations:B,", "aps::Resource:CR1 Continue Operations:A,"}},
      {"DESC", {"aps::Resource:CR1 Continue Operations:A,", "aps::Resource:CR1 Continue Operations:B,"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    reopen("R1", {{at(0), at(23)}});
    aps::ApsContext context;
    load(context, {op("A", on({"R1"}, "02:00:00")), op("B", on({"R1"}))}, {"A", "B"});
    EXPECT_EQ(c.runs, run(context, std::string(R"({"resourceContinueRules": [{"MaxOperationCountLimit": {"count": 1}}],
        "operationSortStrategyForHeader": [{"processDurForOperation": {"rule": ")") + c.order + R"("}}]})"));
  }
}

TEST_F(ResourceLedRuns, AnEmptyIdListServesNothingAndLeavesThePlanAsItWas) {
  resource("R1", {{at(0), at(23)}});
  aps::ApsContext context;
  load(context, {op("A", on({"R1"})), op("B", on({"R1"}))}, {"A", "B"});
  // Besides the missing placements, the checks below look for traces a run could leave: split
  // parts, a reduced left quantity and schedules in R1's solution.
  EXPECT_TRUE(run(context, R"({"resourceIds": []})").empty());
  for (const char* id : {"A", "B"}) {
    EXPECT_EQ("-", where(context, id));
    EXPECT_TRUE(find(context, id)->getSplittedOperations().empty()) << id;
    EXPECT_DOUBLE_EQ(1.0, find(context, id)->getLeftQuantity()) << id;
  }
  EXPECT_TRUE(resourceOf(context, "R1").getCurentSolution()->getAllSchedules().empty());
}

// An operation that no served resource can take is offered to no run; it
// says so in the result as the list solver does.
TEST_F(ResourceLedRuns, AnOperationNoServedResourceTakesCarriesTheMissingCandidateReason) {
  resource("R1", {{at(0), at(23)}});
  resource("R2", {{at(0), at(23)}});
  aps::ApsContext context;
  load(context, {op("A", on({"R1"})), op("B", on({"R2"}))}, {"A", "B"});
  // Limiting service to R1 leaves B, which can run on R2 alone, without a resource, while A shows
  // that a placed operation carries no reason.
  run(context, R"({"resourceIds": ["R1"]})");
  EXPECT_NE("-", where(context, "A"));
  EXPECT_TRUE(find(context, "A")->getFailedReason().empty()) << find(context, "A")->getFailedReason();
  EXPECT_EQ("-", where(context, "B"));
  // Both sides are compared as parsed JSON, so spacing and key order of the text don't matter.
  EXPECT_EQ(testsupport::parseJson(R"([{"type": "MAIN_CANDIDATESOURCE_MISSING", "resources": []}])"),
            find(context, "B")->getFailedReason());
}

TEST_F(ResourceLedRuns, ARunGoesOnAcrossAGapOfOneMinuteAndEndsAfterALongerOne) {
  struct Case {
    const char* name;
    time_duration reopens;  // after 01:00
    std::vector<std::string> runs;
  };
  // A ends at 01:00. If R1 reopens at 01:01:00 the gap is exactly 60 s and B joins A's run; one
  // microsecond more and B heads a run of its own. B is placed either way, so the logged runs are
  // what tells the cases apart.
  const std::vector<Case> cases = {
      {"exactly 60 s", seconds(60), {"aps::Resource:CR1 Continue Operations:A,B,"}},
      {"60 s and 1 us", seconds(60) + microseconds(1),
       {"aps::Resource:CR1 Continue Operations:A,", "aps::Resource:CR1 Continue Operations:B,"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reopen("R1", {{at(0), at(1)}, {at(1) + c.reopens, at(23)}});
    aps::ApsContext context;
    load(context, {op("A", on({"R1"})), op("B", on({"R1"}))}, {"A", "B"});
    EXPECT_EQ(c.runs, run(context));
    EXPECT_EQ(std::vector<std::string>{}, checkPlan(context));
  }
}

TEST_F(ResourceLedRuns, AnOperationCountLimitEndsARunWithoutCommittingTheStepBeyondIt) {
  resource("R1", {{at(0), at(23)}});
  aps::ApsContext context;
  load(context,
       {op("A", on({"R1"})), op("B", on({"R1"})), op("C", on({"R1"})), op("D", on({"R1"})), op("E", on({"R1"}))},
       {"A", "B", "C", "D", "E"});
  // D would be the fourth operation of the first run, so the limit of 3 ends that run and D heads
  // the next.
  EXPECT_EQ((std::vector<std::string>{"aps::Resource:CR1 Continue Operations:A,B,C,",
                                      "aps::Resource:CR1 Continue Operations:D,E,"}),
            run(context, R"({"resourceContinueRules": [{"MaxOperationCountLimit": {"count": 3}}]})"));
  // D is listed once: had the step beyond the limit been committed in the first run, it would show
  // up twice here.
  EXPECT_EQ((std::vector<std::string>{"cur operation:A", "cur operation:B", "cur operation:C", "cur operation:D",
                                      "cur operation:E"}),
            steps);
  // D begins at 03:00, right where C ends, so the abandoned step holds no time on R1.
  EXPECT_EQ("R1 2021-Mar-04 03:00:00-04:00:00", where(context, "D"));
  EXPECT_EQ(std::vector<std::string>{}, checkPlan(context));
}

TEST_F(ResourceLedRuns, WithPrevAPredecessorIsPlacedFirstAndUndoneWhenItsSuccessorFails) {
  struct Case {
    const char* name;
    const char* successorDuration;
    std::string predecessor;
    std::string successor;
    std::vector<std::string> problems;
  };
  // P runs on the grouped G1 only, so only its successor X's run places it.
  const std::vector<Case> cases = {
      {"successor fits", "01:00:00", "G1 2021-Mar-04 00:00:00-01:00:00", "R1 2021-Mar-04 01:00:00-02:00:00", {}},
      // P never failed a placement of its own: no served resource takes it,
      // and its reason says so.
      {"successor too long for R1", "30:00:00", "-", "-", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reopen("R1", {{at(0), at(23)}});
    reopen("G1", {{at(0), at(23)}});
    aps::ApsContext context;
    load(context,
         {op("P", on({"G1"}) + R"(, "nextOperationId": "X")"),
          op("X", on({"R1"}, c.successorDuration) + R"(, "prevOperationId": "P")")},
         {"P", "X"});
    resourceOf(context, "G1").groupId = "G";
    // With G1 in a group and no group in the settings, G1 gets no run of its own; P can reach the
    // plan just as X's neighbour.
    run(context, R"({"schedulingStrategy": ["schedulingWithPrev"]})");
    EXPECT_EQ(c.predecessor, where(context, "P"));
    EXPECT_EQ(c.successor, where(context, "X"));
    EXPECT_EQ(c.problems, checkPlan(context));
  }
}

TEST_F(ResourceLedRuns, WithNextASuccessorWaitingForAnotherUnplacedPredecessorIsSkipped) {
  resource("R1", {{at(0), at(23)}});
  resource("G1", {{at(0), at(23)}});
  aps::ApsContext context;
  // X feeds M (placed with it) and N, which also waits for Q; Q runs on
  // nothing.
  load(context,
       {op("X", on({"R1"}) + R"(, "nextOperationId": "M")"), op("Q", R"("operationOnResource": [])"),
        op("M", on({"G1"}) + R"(, "prevOperationId": "X")"), op("N", on({"G1"}))},
       {"X", "Q", "M", "N"});
  // The loaded JSON links X with M. N's two predecessors are added by hand, and each link is set
  // on both operations so that it can be followed from either end.
  for (const char* prev : {"X", "Q"}) {
    find(context, prev)->setNext4Routing(find(context, "N"));
    find(context, "N")->setPrev4Routing(find(context, prev));
  }
  resourceOf(context, "G1").groupId = "G";
  run(context, R"({"schedulingStrategy": ["schedulingWithNext"]})");
  // M follows X at 01:00 as its successor. N could run on G1 as well, but Q has no resource and is
  // never placed, so N must stay out.
  EXPECT_EQ("R1 2021-Mar-04 00:00:00-01:00:00", where(context, "X"));
  EXPECT_EQ("G1 2021-Mar-04 01:00:00-02:00:00", where(context, "M"));
  EXPECT_EQ("-", where(context, "N"));
}

TEST_F(ResourceLedRuns, ASuccessorPlacedWithItsPredecessorIsNotPlacedAgainAsACandidate) {
  resource("R1", {{at(0), at(23)}});
  aps::ApsContext context;
  load(context, {op("X", on({"R1"}) + R"(, "nextOperationId": "Y")"), op("Y", on({"R1"}) + R"(, "prevOperationId": "X")")},
       {"X", "Y"});
  // Y is placed in X's step and therefore doesn't appear in the logged run. As R1 could also take
  // Y as a candidate, a second placement would show as a further name or run here.
  EXPECT_EQ((std::vector<std::string>{"aps::Resource:CR1 Continue Operations:X,"}),
            run(context, R"({"schedulingStrategy": ["schedulingWithNext"]})"));
  EXPECT_EQ("R1 2021-Mar-04 00:00:00-01:00:00", where(context, "X"));
  EXPECT_EQ("R1 2021-Mar-04 01:00:00-02:00:00", where(context, "Y"));
  EXPECT_EQ(std::vector<std::string>{}, checkPlan(context));
}

}  // namespace
}  // namespace algorithm_test

namespace algorithm_test {
namespace {

// ---- continuous-production cycles ----------------------------------------------

// R1 runs a cycle of 8 h with 30 min tolerance and a 1 h switch; A fills
// 00:00-07:00, then L of one unit and the given length follows.
class ResourceLedCycles : public ResourceLedRuns {
 protected:
  // Loads A and L, gives R1 its cycle and runs the solver. The cycle is set after load, because it
  // belongs to the loaded resource, and before run, which reads it. The time at which R1 closes
  // decides whether the switch and a cut-off rest still find room. The returned operation belongs
  // to the context and must not outlive it.
  aps::Operation* runCycle(aps::ApsContext& context, const std::string& lastLength, ptime closes) {
    reopen("R1", {{at(0), closes}});
    load(context, {op("A", on({"R1"}, "07:00:00")), op("L", on({"R1"}, lastLength))}, {"A", "L"});
    aps::Resource& r1 = resourceOf(context, "R1");
    r1.subTaskTypes.insert(objweave::EnumHelper<aps::ScheduleTypeEnum>(aps::ScheduleTypeEnum::cleanupSchedule));
    aps::Resource::ContinuousProductionCycle cycle;
    cycle.continuousProductionDur = hours(8);
    cycle.switchDur = hours(1);
    cycle.toleranceDur = minutes(30);
    r1.continuousProductionCycles = {cycle};
    run(context);
    return find(context, "L");
  }

  // The fixed cleanup of L's entry for R1, "-" when the rule has none.
  std::string cleanupOf(aps::ApsContext& context, aps::Operation* operation) {
    // L and its parts are loaded with R1 as their resource, so there is an entry to take; front()
    // on an empty list would be undefined.
    const auto entries = operation->getCandidateResources(&resourceOf(context, "R1"));
    const auto& fixed = entries.front()->getImpl()->cleanupDuration.fixedDur;
    return fixed ? boost::posix_time::to_simple_string(*fixed) : "-";
  }
};

TEST_F(ResourceLedCycles, TheLastOperationIsCutAtTheCycleEndOrFilledUpToIt) {
  struct Case {
    const char* name;
    const char* length;  // of L
    ptime closes;        // the calendar's end
    std::string placed;  // L's parts
    double quantity;     // of L's first part
    std::string cleanup;
    std::size_t parts = 1;  // of L
  };
  // The rest's 1/7 unit takes 600 s and a fraction, rounded up to a whole
  // second.
  const std::vector<Case> cases = {
      {"ends 08:10: cut at 08:00, the rest after the switch", "01:10:00", at(23),
       "R1 2021-Mar-04 07:00:00-08:00:00 R1 2021-Mar-04 09:00:00-09:10:01", 6.0 / 7.0, "01:00:00", 2},
      {"cut whose rest finds no room: placed as before", "01:10:00", at(9, 5), "R1 2021-Mar-04 07:00:00-08:10:00",
       1.0, "-"},
      {"ends 07:45: filled up to 08:00", "00:45:00", at(23), "R1 2021-Mar-04 07:00:00-08:00:00", 4.0 / 3.0,
       "01:00:00"},
      {"ends 08:00: filled with nothing, switch set", "01:00:00", at(23), "R1 2021-Mar-04 07:00:00-08:00:00", 1.0,
       "01:00:00"},
      {"ends 07:30: unchanged", "00:30:00", at(23), "R1 2021-Mar-04 07:00:00-07:30:00", 1.0, "-"},
      {"ends 08:30: unchanged", "01:30:00", at(23), "R1 2021-Mar-04 07:00:00-08:30:00", 1.0, "-"},
      {"no room for the switch: placed as before", "00:45:00", at(8), "R1 2021-Mar-04 07:00:00-07:45:00", 1.0, "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    aps::ApsContext context;
    aps::Operation* last = runCycle(context, c.length, c.closes);
    EXPECT_EQ(c.placed, placement(*last));
    // Fatal, since front() below needs at least one part.
    ASSERT_FALSE(last->getSplittedOperations().empty());
    aps::Operation* first = last->getSplittedOperations().front().get();
    // Quotients such as 6/7 have no exact double, hence the small tolerance.
    EXPECT_NEAR(c.quantity, first->getQuantity(), 1e-9);
    // The cleanup is read from L's first part, the one that ends at the cycle's end, and not from
    // L itself.
    EXPECT_EQ(c.cleanup, cleanupOf(context, first));
    EXPECT_EQ(c.parts, last->getSplittedOperations().size());
    EXPECT_EQ(std::vector<std::string>{}, checkPlan(context));
  }
}

}  // namespace
}  // namespace algorithm_test
