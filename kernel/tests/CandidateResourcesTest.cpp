// Candidate combinations: which main-plus-tool combinations the enumeration
// offers (tool levels and groups, match codes, disabled and assigned mains,
// the validator manager's rules, stop requests), the failure reasons it
// leaves, and how a combination enters a placement into its plans and takes
// it out again.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <json/value.h>

#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fakes/PlannedOperation.h"
#include "kernel/manager/ValidatorMgr.h"
#include "kernel/obj/AssignedResources.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/CollocationRuleParameter.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/SetupSchedule.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/UsabilityRuleParameter.h"
#include "libkestrel/xrule/RuleT.h"
#include "testsupport/Json.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace {

using aps::CandidateResources;
using testsupport::at;
typedef CandidateResources::Candidate Candidate;

// The candidate must already be bound to a resource. The fixture's candidate() helper makes sure
// of that for everything the probes and the enumeration see.
std::string idOf(const Candidate& candidate) { return candidate->resource()->resourceId; }

// An operation with the candidate lists and plan unit a test gives it, which
// remembers what it was handed back as its original schedule.
class CandidateOperation : public fakes::PlannedOperation {
 public:
  // The id OP1 reappears in the log message that the placement test expects.
  CandidateOperation() : PlannedOperation("OP1") {}

  std::list<Candidate> mains;
  std::list<Candidate> tools;
  // The enumeration gets its main and tool lists as arguments; this combined list serves the
  // search for the candidates behind a finished placement.
  std::vector<Candidate> all;
  boost::shared_ptr<aps::PlanUnit> planUnit = boost::make_shared<aps::PlanUnit>();
  int originalScheduleCalls = 0;

  const std::list<Candidate>& getMainCandidateResources() const override { return mains; }
  const std::list<Candidate>& getToolCandidateResources() const override { return tools; }
  const std::vector<Candidate>& getAllCandidateResources() const override { return all; }
  boost::shared_ptr<aps::PlanUnit> getPlanUnit() const override { return planUnit; }
  // Only the number of calls is kept, which is enough to tell whether a schedule was handed back
  // to its operation.
  void setOrignalSchedule(boost::shared_ptr<aps::OperationSchedule>) override { ++originalScheduleCalls; }
};

// Refuses the candidates on the resources listed in `refused`, appending a
// reason when the caller keeps a list, and notes every question.
struct ProbeUsability : libkestrel::RuleT<aps::UsabilityRuleParameter> {
  std::set<std::string> refused;
  // Points at the journal of the running test and is dereferenced without a check, so SetUp has to
  // set it before any rule is asked.
  std::vector<std::string>* journal = nullptr;
  // These two are mutable because validate is const, yet the test needs to see which operation and
  // plan unit the question carried.
  mutable const aps::Operation* operation = nullptr;
  mutable const aps::PlanUnit* planUnit = nullptr;

  bool validate(const aps::UsabilityRuleParameter& p, Json::Value*) const override {
    operation = p.operation;
    planUnit = p.planUnit;
    const std::string id = idOf(p.candidateResource);
    // The question is noted before the verdict, so refused candidates show up in the journal as
    // well.
    journal->push_back("u:" + id);
    if (refused.count(id) == 0) return true;
    // The caller may pass no reason list at all, and the verdict must be the same either way.
    if (p.failedReasons != nullptr) {
      p.failedReasons->append(aps::Operation::getFailedReasons("RESOURCE_NOT_AVAILABLE", p.candidateResource, {}));
    }
    return false;
  }
};

// Refuses a main candidate with the last tool chosen, listed as "M1+T1".
struct ProbeCollocation : libkestrel::RuleT<aps::CollocationRuleParameter> {
  std::set<std::string> refused;
  std::vector<std::string>* journal = nullptr;

  // The main and the tools chosen so far are journalled as "c:M1[T1,T3]". Only the last tool
  // decides the answer, because the walk asks again after each tool it adds and the earlier ones
  // have already passed.
  bool validate(const aps::CollocationRuleParameter& p, Json::Value*) const override {
    std::string text = idOf(p.mainResource) + "[";
    for (const Candidate& tool : p.toolResources) text += (text.back() == '[' ? "" : ",") + idOf(tool);
    journal->push_back("c:" + text + "]");
    // back() needs at least one tool, so this probe relies on not being asked about a main on its
    // own.
    return refused.count(idOf(p.mainResource) + "+" + idOf(p.toolResources.back())) == 0;
  }
};

// The probes live in the process-wide manager for the rest of the process,
// as rules do; they are switched off between tests.
ProbeUsability* usabilityProbe = nullptr;
ProbeCollocation* collocationProbe = nullptr;

class EnumerationTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The placement suites inherit this function and run it again for themselves. Without the
    // guard a second pair of probes would join the manager, while the two pointers above would
    // reach only the newest pair.
    if (usabilityProbe != nullptr) return;
    usabilityProbe = new ProbeUsability;
    collocationProbe = new ProbeCollocation;
    aps::ValidatorMgr::instance().addRule({usabilityProbe, collocationProbe});
  }

  void SetUp() override {
    // The probes outlive each test, so refusals left from the previous one have to be cleared
    // here.
    usabilityProbe->refused.clear();
    collocationProbe->refused.clear();
    // The journal belongs to the fixture object, which is new for each test; a pointer kept from
    // the last test would refer to a destroyed vector.
    usabilityProbe->journal = collocationProbe->journal = &journal;
    for (libkestrel::Rule* rule : std::vector<libkestrel::Rule*>{usabilityProbe, collocationProbe}) {
      // The pass and fail counts live in the shared rule objects and would otherwise add up across
      // tests.
      rule->passCount = 0;
      rule->failCount = 0;
      rule->enabled = true;
    }
  }

  void TearDown() override {
    usabilityProbe->enabled = false;
    collocationProbe->enabled = false;
  }

  // Returns one resource per id for the whole test, created on first use. Candidates with the same
  // id therefore share a resource and its plan, and the raw pointers handed to the assigned record
  // stay valid while the map holds them.
  boost::shared_ptr<aps::Resource>& resource(const std::string& id) {
    boost::shared_ptr<aps::Resource>& r = resources[id];
    if (!r) {
      r = boost::make_shared<aps::Resource>(false);
      r->resourceId = id;
      // The code differs from the id on purpose, so a failure reason listing "CT2" proves that the
      // code was used.
      r->resourceCode = "C" + id;
    }
    return r;
  }

  // "A:T2/X!" is a candidate on T2 with alternative tool code A, match code
  // X, disabled; every part but the id may be left out.
  Candidate candidate(std::string text) {
    auto impl = boost::make_shared<aps::CandidateResourceImpl>();
    // The parts are stripped in a fixed order: the trailing mark first, then the prefix up to the
    // colon, then the suffix from the slash. "A:T2/X!" becomes "A:T2/X", then "T2/X" with tool
    // code A, and finally "T2" with match code X.
    if (!text.empty() && text.back() == '!') {
      impl->disable = true;
      text.pop_back();
    }
    const std::size_t colon = text.find(':');
    if (colon != std::string::npos) {
      impl->altToolCode = boost::make_shared<std::string>(text.substr(0, colon));
      text = text.substr(colon + 1);
    }
    const std::size_t slash = text.find('/');
    if (slash != std::string::npos) {
      impl->matchCode = boost::make_shared<std::string>(text.substr(slash + 1));
      text = text.substr(0, slash);
    }
    impl->resourceId = text;
    return boost::make_shared<aps::CandidateResource>(impl, resource(text));
  }

  std::list<Candidate> candidates(const std::vector<std::string>& texts) {
    std::list<Candidate> made;
    for (const std::string& text : texts) made.push_back(candidate(text));
    return made;
  }

  // The combinations offered, as "M1[T1,T2]", in the order offered.
  std::vector<std::string> enumerate(const aps::AssignedResources* assigned = nullptr,
                                     Json::Value* reasons = nullptr, int stopAfter = 0) {
    std::vector<std::string> offered;
    CandidateResources::enumCandidateResources(
        &operation, operation.mains, operation.tools,
        [&](const boost::shared_ptr<CandidateResources>& combination, bool& stop) {
          EXPECT_FALSE(stop) << "the flag is cleared before each call";
          std::string text;
          // The main comes first in the combined list and the tools follow, so the first id opens
          // the bracket and later ones are separated by commas.
          for (const Candidate& c : combination->getAllResources()) {
            text += text.empty() ? idOf(c) + "[" : (text.back() == '[' ? "" : ",") + idOf(c);
          }
          offered.push_back(text + "]");
          // Zero means never stop, and testing it first also avoids a division by zero. The count
          // runs across all mains: with a value of 1 the flag is raised at each combination.
          stop = stopAfter > 0 && static_cast<int>(offered.size()) % stopAfter == 0;
          // With false returned, the walk goes on to the next combination; in these tests only the
          // flag cuts it short.
          return false;
        },
        assigned, reasons);
    return offered;
  }

  std::map<std::string, boost::shared_ptr<aps::Resource>> resources;
  CandidateOperation operation;
  std::vector<std::string> journal;
};

TEST_F(EnumerationTest, OffersEachUsableMainWithOneMemberOfEveryToolLevel) {
  struct Case {
    const char* name;
    std::vector<std::string> mains;
    std::vector<std::string> tools;
    std::set<std::string> refusedUsability;
    std::set<std::string> refusedCollocation;
    std::vector<std::string> expected;
  };
  // A tool without an alternative code forms a level of its own, and tools sharing a code form one
  // level from which a single member is taken. In the match code case, M1/X rejects T1 for its
  // code Y, accepts T2, which has none, and prefers T3 over T4. A group with nothing to match is
  // skipped, but one whose matching members were all refused drops the main.
  const std::vector<Case> cases = {
      {"no tools: one combination per usable main", {"M1", "M2!", "M3"}, {}, {"M3"}, {}, {"M1[]"}},
      {"tools without a code are each required", {"M1", "M2"}, {"T1", "T2"}, {}, {},
       {"M1[T1,T2]", "M2[T1,T2]"}},
      {"groups follow the single tools in code order",
       {"M1"},
       {"B:T1", "A:T2", "A:T3", "T4"},
       {},
       {},
       {"M1[T4,T2,T1]", "M1[T4,T3,T1]"}},
      {"a main without match code skips a group whose members all have one",
       {"M1"},
       {"A:T1/X", "A:T2/Y", "T3"},
       {},
       {},
       {"M1[T3]"}},
      {"a main with a match code takes tools of that code or of none",
       {"M1/X"},
       {"A:T1/Y", "A:T2", "B:T3/X", "B:T4/Y"},
       {},
       {},
       {"M1[T2,T3]"}},
      {"a group whose compatible members are all refused leaves its main out",
       {"M1", "M2"},
       {"A:T1", "A:T2"},
       {"T1"},
       {"M1+T2"},
       {"M2[T2]"}},
      {"a refused required tool leaves its main out", {"M1"}, {"T1", "T2"}, {"T2"}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Resources are reused from case to case by id, which does no harm because enumerating books
    // nothing into their plans.
    operation.mains = candidates(c.mains);
    operation.tools = candidates(c.tools);
    usabilityProbe->refused = c.refusedUsability;
    collocationProbe->refused = c.refusedCollocation;
    EXPECT_EQ(enumerate(), c.expected);
  }
}

// The walk goes depth first: a tool must pass usability before the collocation rule sees it
// together with those already chosen. T1 is asked about again under M2, so answers are not carried
// over between mains. Refusing M2 with T1 ends that branch before T2 or T3 is reached.
TEST_F(EnumerationTest, RulesAreAskedInWalkOrderAndCountEveryAnswer) {
  operation.mains = candidates({"M1", "M2"});
  operation.tools = candidates({"T1", "A:T2", "A:T3"});
  usabilityProbe->refused = {"T2"};
  collocationProbe->refused = {"M2+T1"};
  Json::Value reasons(Json::arrayValue);

  EXPECT_EQ(enumerate(nullptr, &reasons), std::vector<std::string>{"M1[T1,T3]"});
  EXPECT_EQ(journal, (std::vector<std::string>{"u:M1", "u:T1", "c:M1[T1]", "u:T2", "u:T3", "c:M1[T1,T3]", "u:M2",
                                               "u:T1", "c:M2[T1]"}));
  // The journal holds six usability questions, of which only T2 failed, and three collocation
  // questions, of which only M2 with T1 failed.
  EXPECT_EQ(usabilityProbe->passCount, 5u);
  EXPECT_EQ(usabilityProbe->failCount, 1u);
  EXPECT_EQ(collocationProbe->passCount, 2u);
  EXPECT_EQ(collocationProbe->failCount, 1u);
  EXPECT_EQ(usabilityProbe->operation, &operation);
  EXPECT_EQ(usabilityProbe->planUnit, operation.planUnit.get());
  // Only the refusal of T2 leaves an entry, because the collocation probe adds no reasons of its
  // own.
  EXPECT_EQ(reasons, testsupport::parseJson(R"([{"type": "RESOURCE_NOT_AVAILABLE", "resources": ["CT2"]}])"))
      << "the reasons the rules leave reach the caller's list";
}

TEST_F(EnumerationTest, MissingMainsAreReportedOnceAndDisabledMainsSilently) {
  Json::Value reasons(Json::arrayValue);
  EXPECT_TRUE(enumerate(nullptr, &reasons).empty());
  EXPECT_EQ(reasons, testsupport::parseJson(R"([{"type": "MAIN_CANDIDATESOURCE_MISSING", "resources": []}])"));
  EXPECT_TRUE(enumerate().empty()) << "without a reason list nothing is recorded";

  // The list of mains is not empty now, merely unusable, so the reason for missing mains must not
  // appear.
  operation.mains = candidates({"M1!", "M2!"});
  operation.tools = candidates({"T1"});
  Json::Value none(Json::arrayValue);
  EXPECT_TRUE(enumerate(nullptr, &none).empty());
  EXPECT_EQ(none.size(), 0u);
  EXPECT_TRUE(journal.empty()) << "disabled mains are not even validated";
}

TEST_F(EnumerationTest, AssignedResourcesPinTheMainAndTheTools) {
  operation.mains = candidates({"M1", "M2"});
  operation.tools = candidates({"T0", "A:T1", "A:T2", "A:T3", "B:T4", "B:T5"});
  aps::AssignedResources assigned;
  // The assigned record keeps raw pointers and owns nothing; the fixture's map keeps M9 alive
  // although no candidate stands on it.
  assigned.mainResource = resource("M9").get();
  EXPECT_TRUE(enumerate(&assigned).empty()) << "no main on the assigned resource";

  assigned.mainResource = resource("M2").get();
  assigned.toolResources = {resource("T1").get(), resource("T3").get(), resource("T0").get()};
  // T1 and T3 both belong to group A, yet only T3 is offered, so a group yields one pinned tool,
  // here the later one. Group B has no named member and stays open, giving T4 and T5, while T0 is
  // required in any case.
  EXPECT_EQ(enumerate(&assigned), (std::vector<std::string>{"M2[T0,T3,T4]", "M2[T0,T3,T5]"}));

  // Exactly the tools named: a single tool left out and a group without a
  // named member make no level.
  assigned.exactTools = true;
  // T0 is a required single tool but is not named, so under exact tools it drops out instead of
  // ruling out the main.
  assigned.toolResources = {resource("T3").get(), resource("T4").get()};
  EXPECT_EQ(enumerate(&assigned), (std::vector<std::string>{"M2[T3,T4]"}));
  assigned.toolResources.clear();
  EXPECT_EQ(enumerate(&assigned), (std::vector<std::string>{"M2[]"})) << "none named: the main alone";
  // The flag has to be reset before the last check; with it set, an empty tool list means no tools
  // rather than no restriction.
  assigned.exactTools = false;

  assigned.mainResource = nullptr;
  assigned.toolResources.clear();
  // Two mains, three tools in group A and two in group B give 12 combinations; T0 adds no choice.
  EXPECT_EQ(enumerate(&assigned).size(), 2u * 3u * 2u) << "an empty record restricts nothing";
}

TEST_F(EnumerationTest, AStopEndsOnlyTheCurrentMainCandidate) {
  operation.mains = candidates({"M1", "M2"});
  operation.tools = candidates({"A:T1", "A:T2"});
  // An early stop leaves the nested levels halfway through the walk, so the live counts are taken
  // beforehand to show that this path releases everything as well.
  const auto levels = aps::ObjectPool<CandidateResources::Level>::liveCount();
  const auto parameters = aps::ObjectPool<aps::CollocationRuleParameter>::liveCount();
  // The stop after M1[T1] skips M1[T2], but M2 still gets its turn and offers its first
  // combination.
  EXPECT_EQ(enumerate(nullptr, nullptr, 1), (std::vector<std::string>{"M1[T1]", "M2[T1]"}));
  EXPECT_EQ(aps::ObjectPool<CandidateResources::Level>::liveCount(), levels) << "levels go back to the pool";
  EXPECT_EQ(aps::ObjectPool<aps::CollocationRuleParameter>::liveCount(), parameters);
}

// The callback is not checked up front. One usable main without tools is enough to reach the call,
// where boost::function throws its own error.
TEST_F(EnumerationTest, AnEmptyCallbackFailsWhenTheFirstCombinationArrives) {
  operation.mains = candidates({"M1"});
  const testsupport::Thrown thrown = testsupport::thrownBy([&] {
    CandidateResources::enumCandidateResources(&operation, operation.mains, operation.tools,
                                               CandidateResources::Callback(), nullptr, nullptr);
  });
  EXPECT_EQ(thrown.what, "call to empty boost::function");
}

// An empty main adds no entry to the list, and tools keep the order they were given, T2 before T1,
// without sorting.
TEST_F(EnumerationTest, FailureReasonsNameTheMainThenTheToolsByResourceCode) {
  EXPECT_EQ(aps::Operation::getFailedReasons("TIME_NOT_FOUND", Candidate(), {}),
            testsupport::parseJson(R"({"type": "TIME_NOT_FOUND", "resources": []})"));
  EXPECT_EQ(aps::Operation::getFailedReasons("TIME_NOT_FOUND", candidate("M1"), {candidate("T2"), candidate("T1")}),
            testsupport::parseJson(R"({"type": "TIME_NOT_FOUND", "resources": ["CM1", "CT2", "CT1"]})"));
}

// The remaining arguments are the same for every slot, so slots in these tests differ only in
// their begin and end.
utility::TimeSlotWithEfficiency slot(boost::posix_time::ptime begin, boost::posix_time::ptime end) {
  return utility::TimeSlotWithEfficiency(begin, end, 1, true, 1.0, boost::shared_ptr<std::string>(),
                                         boost::posix_time::time_duration(0, 0, 0),
                                         boost::shared_ptr<utility::TimeSlot>());
}

// A placement made of a setup and a process piece, standing in for the
// operation schedule: combinations only ask its type and its pieces.
class Placement : public aps::SetupSchedule {
 public:
  // The pieces enter the plans separately from the whole, so each needs the operation set on it
  // too. Setup takes 08:00-09:00 and the process 09:00-11:00, which together fill the three hours
  // given to the base class.
  explicit Placement(aps::Operation* op) : aps::SetupSchedule(boost::posix_time::hours(3)) {
    setOperation(op);
    setup.setOperation(op);
    process.setOperation(op);
    setup.setTimeBlock(aps::Schedule::Block({slot(at(8), at(9))}));
    process.setTimeBlock(aps::Schedule::Block({slot(at(9), at(11))}));
  }
  // The base class is a setup schedule, but a combination insists on an operation schedule, so the
  // type has to be overridden.
  aps::ScheduleTypeEnum::Type type() const override { return aps::ScheduleTypeEnum::operationSchedule; }
  std::vector<aps::WorkSchedule*> getWorkSchedules() const override {
    // The method is const while callers need modifiable pieces. The pointers lead into this object
    // and are valid only as long as it lives.
    return {const_cast<aps::SetupSchedule*>(&setup), const_cast<aps::ProcessSchedule*>(&process)};
  }

  aps::SetupSchedule setup{boost::posix_time::hours(1)};
  aps::ProcessSchedule process{boost::posix_time::hours(2)};
};

class PlacementTest : public EnumerationTest {
 protected:
  typedef objweave::EnumHelper<aps::ScheduleTypeEnum> TypeWord;

  void SetUp() override {
    // The base step comes first because it switches the probes on and gives them this test's
    // journal.
    EnumerationTest::SetUp();
    dummy = boost::make_shared<aps::Resource>(true);
    dummy->resourceId = "D1";
    // The dummy has to be in the map before anything asks for D1, or resource() would create an
    // ordinary resource under that id.
    resources["D1"] = dummy;
    for (const char* id : {"M1", "T1", "D1"}) {
      aps::Resource& r = *resource(id);
      r.subTaskTypes = {TypeWord(aps::ScheduleTypeEnum::processSchedule)};
      r.availableTimes = aps::Schedule::Block({slot(at(8), at(17))});
      r.init(true);
    }
    // Only M1 accepts setup work, so the setup piece can enter its plan but not that of T1.
    resource("M1")->subTaskTypes.insert(TypeWord(aps::ScheduleTypeEnum::setupSchedule));
    combination.reset(new CandidateResources(candidate("M1"), {candidate("T1"), candidate("D1")}));
  }

  std::vector<aps::Schedule*> planOf(const std::string& id) {
    // The pointers are the plan's own entries, so comparing them checks which very pieces were
    // booked, and in what order.
    return resource(id)->getCurentSolution()->getAllSchedules();
  }

  boost::shared_ptr<aps::Resource> dummy;
  std::unique_ptr<CandidateResources> combination;
};

TEST_F(PlacementTest, APlacementEntersEveryRealPlanAndLeavesThemAllAgain) {
  testsupport::LogCapture log;  // the dummy plan, which never held it, complains
  // Shared ownership matters here: taking the placement out hands it back to its operation through
  // a shared pointer.
  const auto placement = boost::make_shared<Placement>(&operation);
  combination->setAssigned(placement.get());
  EXPECT_EQ(planOf("M1"), (std::vector<aps::Schedule*>{&placement->setup, &placement->process}));
  EXPECT_EQ(planOf("T1"), std::vector<aps::Schedule*>{&placement->process});
  EXPECT_TRUE(planOf("D1").empty()) << "dummy plans never hold work";
  // The assigned set lists only resources whose plan took a piece, so the dummy is missing
  // although it belongs to the combination.
  EXPECT_EQ(placement->getAssignedResources(),
            (std::set<aps::Resource*>{resource("M1").get(), resource("T1").get()}));

  combination->setUnAssigned(placement.get());
  EXPECT_TRUE(planOf("M1").empty());
  EXPECT_TRUE(planOf("T1").empty());
  EXPECT_TRUE(placement->getAssignedResources().empty());
  // Leaving the plan must also return the hours: free time starts at 08:00 again, where the setup
  // piece stood.
  EXPECT_EQ(resource("M1")->getCurentSolution()->getFreeTime().time_slots_.front().begin_time_, at(8));
  EXPECT_EQ(operation.originalScheduleCalls, 1) << "handed back to its operation";
}

// Another operation's work stands 08:00-11:00 on one resource of the
// combination M1+T1 (+ the dummy D1), whose placement asks the same hours.
TEST_F(PlacementTest, AToolWithoutRoomTakesThePlacementOffEveryPlanAndTheMainsKeepsItOnTheTools) {
  struct Scene {
    const char* busy;  // the resource whose plan already holds the hours
    // A false answer means the placement stands on no plan at all; true does not promise that the
    // main's plan has booked it.
    bool entered;      // setAssigned's answer
    std::vector<std::string> placedOn;
  };
  const Scene scenes[] = {
      // the work would use T1 unbooked: it stands nowhere
      {"T1", false, {}},
      // several heads of one main resource work at once
      {"M1", true, {"T1"}},
  };
  for (const Scene& scene : scenes) {
    SCOPED_TRACE(std::string("busy ") + scene.busy);
    // Clearing the map drops the plans of the previous scene, and SetUp then rebuilds the
    // resources and the combination. Both steps are needed, since the old combination still refers
    // to the old resources.
    resources.clear();  // fresh plans for each scene
    SetUp();
    testsupport::LogCapture log;
    fakes::PlannedOperation other("OP2");
    const auto standing = boost::make_shared<Placement>(&other);
    // A combination of just the busy resource books the standing work there and nowhere else. On
    // T1 that is only the process piece, 09:00-11:00, because T1 takes no setup work.
    CandidateResources alone(candidate(scene.busy), {});
    ASSERT_TRUE(alone.setAssigned(standing.get()));
    const std::vector<aps::Schedule*> busyPlan = planOf(scene.busy);

    const auto placement = boost::make_shared<Placement>(&operation);
    EXPECT_EQ(combination->setAssigned(placement.get()), scene.entered);
    std::vector<std::string> placedOn;
    // The set is ordered by address, which varies between runs; comparing it as a list works
    // because each scene leaves at most one resource in it.
    for (const aps::Resource* r : placement->getAssignedResources()) placedOn.push_back(r->resourceId);
    EXPECT_EQ(placedOn, scene.placedOn);
    EXPECT_EQ(planOf(scene.busy), busyPlan) << "the standing work keeps its plan alone";
    // The lack of room is logged in both scenes, even where the placement is still accepted.
    EXPECT_TRUE(log.contains(log4cplus::ERROR_LOG_LEVEL, "resource:" + std::string(scene.busy) +
                                                             " has no free capacity for operation:OP1"))
        << log.text();
    if (!scene.entered) {
      EXPECT_TRUE(planOf("M1").empty()) << "the main plan gives the placement back";
      // The whole working day from 08:00 to 17:00 has to be free again, so removing the pieces
      // without returning their hours would fail here.
      EXPECT_TRUE(aps::Solution::holds(resource("M1")->getCurentSolution()->getFreeTime(), at(8), at(17), 1))
          << "with its time";
    }
  }
}

// A placement on the stack has no shared owner, so handing it back to the operation throws. By
// then it has already left the plans, which shows the order of the steps: plans first, operation
// last.
TEST_F(PlacementTest, TakingOutAPlacementNobodyOwnsRaisesAfterLeavingThePlans) {
  testsupport::LogCapture log;
  Placement placement(&operation);
  combination->setAssigned(&placement);
  const testsupport::Thrown thrown = testsupport::thrownBy([&] { combination->setUnAssigned(&placement); });
  EXPECT_EQ(thrown.what, "tr1::bad_weak_ptr");
  EXPECT_TRUE(planOf("M1").empty());
  EXPECT_EQ(operation.originalScheduleCalls, 0);
}

TEST_F(PlacementTest, ThePlacedCandidatesAreFoundPerAssignedResource) {
  const Candidate first = candidate("M1");
  const Candidate later = candidate("M1");
  const Candidate tool = candidate("T1");
  // Two candidates stand on M1, and the later one in this list is the one found. T1 has a
  // candidate but is not assigned, so it must not appear in the result.
  operation.all = {first, tool, later};
  Placement placement(&operation);
  placement.assign2Resource(resource("M1").get());
  // R9 is assigned without any candidate on it; its place in the result is kept by an empty
  // pointer.
  placement.assign2Resource(resource("R9").get());
  std::vector<Candidate> expected;
  // The assigned set is ordered by address, so the expected list is built by walking the same set
  // rather than written out in a fixed order.
  for (aps::Resource* r : placement.getAssignedResources()) {
    expected.push_back(r->resourceId == "M1" ? later : Candidate());
  }
  EXPECT_EQ(CandidateResources::getCandidateResources(&placement), expected);
}

// The alias gives the suite a name ending in DeathTest, which makes GoogleTest run it ahead of the
// ordinary suites.
typedef PlacementTest PlacementDeathTest;

// A process piece is valid work for a single plan but not for a combination, which places whole
// operation schedules. Both entering and taking out check this, and each check runs in a child
// process, so the first abort does not prevent the second.
TEST_F(PlacementDeathTest, OnlyOperationSchedulesArePlacedByACombination) {
  aps::ProcessSchedule piece(boost::posix_time::hours(1));
  piece.setOperation(&operation);
  EXPECT_DEATH(combination->setAssigned(&piece), "operation_schedule");
  EXPECT_DEATH(combination->setUnAssigned(&piece), "operation_schedule");
}

}  // namespace
