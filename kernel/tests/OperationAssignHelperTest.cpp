// Placing one operation through the assign helpers: enumerating the
// combinations, ranking the candidates (stable, vetoes dropped), committing
// the head through the post-process chain and the reasons left when nothing
// fits; the split kind's passes (pieces per main candidate, retries, refusals
// and their bound) and the pre-split step; and a small plant placed through
// the helper alone, checked by an independent plan checker.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <json/value.h>

#include <algorithm>
#include <functional>
#include <list>
#include <memory>
#include <map>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "fakes/EarliestFitAssignStrategy.h"
#include "fakes/HandSplitOperation.h"
#include "fakes/ScriptedScheduleComparator.h"
#include "kernel/calculator/PropertyCalculator.h"
#include "kernel/manager/CalculatorMgr.h"
#include "kernel/obj/AssignedResources.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/ResourceTypeEnum.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/TimeBlock4FixedDur.h"
#include "kernel/strategy/PostProcessForMakeEffective.h"
#include "kernel/strategy/PostProcessorsForSchedule.h"
#include "kernel/strategy/PreProcessForSchedule.h"
#include "objweave/KeyRecorder.h"
#include "kernel/strategy/PreSplitForMainResourceWrapper.h"
#include "kernel/utility/OperationAssignHelperWithSplit.h"
#include "kernel/utility/OperationAssignHelperWithoutSplit.h"
#include "kernel/utility/ToolsForEffectiveOneTime.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace {

using namespace testsupport::timenames;
using aps::IOperationAssignHelper;
using aps::OperationAssignHelperWithSplit;
using aps::OperationAssignHelperWithoutSplit;

// The base helper's own algorithm, without a kind's treatment of pieces.
class BaseHelper : public aps::IOperationAssignHelper {
 public:
  // A freshly built BaseHelper starts with its own steps, so every one is replaced here. The
  // pointers are copied, not what they point to: the copy works with the same comparator, strategy
  // and process steps as the source. The caller owns the returned object.
  aps::IOperationAssignHelper* clone() const override {
    BaseHelper* copy = new BaseHelper();
    copy->preProcess = preProcess;
    copy->postProcess = postProcess;
    copy->comparator = comparator;
    copy->assignStrategy = assignStrategy;
    return copy;
  }
};
using fakes::HandSplitOperation;
using testsupport::at;
typedef aps::Schedule::Block Block;
typedef objweave::EnumHelper<aps::ScheduleTypeEnum> TypeWord;
typedef boost::shared_ptr<aps::CandidateResource> Candidate;
typedef IOperationAssignHelper::Parameter Request;
typedef std::pair<ptime, ptime> Interval;
typedef boost::shared_ptr<HandSplitOperation> Op;

utility::TimeSlotWithEfficiency helperSlot(ptime begin, ptime end) {
  return utility::TimeSlotWithEfficiency(begin, end, 1, true, 1.0, boost::shared_ptr<std::string>(),
                                         time_duration(0, 0, 0), boost::shared_ptr<utility::TimeSlot>());
}

// Makes the process piece, sized by the main candidate's duration rule for
// the placed operation's quantity, as the configured calculator does.
struct ProcessPieceCalculator : aps::PropertyCalculator {
  // The cast is unchecked: the schedule passed in has to be an OperationSchedule whose main
  // resource is already chosen, because both the quantity and the duration rule are read through
  // it. A quantity of 3 at one hour per unit makes a process piece of three hours.
  bool calProcessDur(Parameter& p) const override {
    auto* placement = static_cast<aps::OperationSchedule*>(p.schedule);
    const double quantity = placement->getOperation()->getQuantity();
    placement->processSchedule(placement->mainResource()->getImpl()->processDuration.calDur(quantity));
    return true;
  }
};

// A post-process step that answers from a script, one answer per call (the
// last one repeated), and counts its calls and rollbacks.
class ScriptedStep : public aps::PostProcessForSchedule {
 public:
  explicit ScriptedStep(std::vector<kernel::ProcessStatus> script) : script(std::move(script)) {}
  kernel::ProcessStatus process(const Parameter& parameter) override {
    // Noted before the answer is picked, so the list holds refused pieces as well as accepted
    // ones.
    placed.push_back(parameter.splitted->getId());
    // The index stops at the last entry while the call count goes on. With the script
    // RetryAllowed, Accepted, calls 0 to 3 read entries 0, 1, 1, 1. The script must hold at least
    // one answer, since the size minus one would wrap round for an empty one.
    const std::size_t at = std::min(calls++, script.size() - 1);
    return script[at];
  }
  void rollback() override { ++rollbacks; }

  std::vector<kernel::ProcessStatus> script;
  std::size_t calls = 0;
  int rollbacks = 0;
  std::vector<std::string> placed;
};

// A chain of the scripted step followed by the committing step.
boost::shared_ptr<kernel::PostProcessorsForSchedule> chainOf(const boost::shared_ptr<ScriptedStep>& step,
                                                              bool justSetAssign = false) {
  auto chain = boost::make_shared<kernel::PostProcessorsForSchedule>();
  // The scripted step stands ahead of the committing one so that its answer comes before anything
  // is made effective. The caller keeps its own pointer to it and reads the counters after the
  // run.
  chain->strategies.push_back(step);
  auto commit = boost::make_shared<aps::PostProcessForMakeEffective>();
  commit->justSetAssign = justSetAssign;
  chain->strategies.push_back(commit);
  return chain;
}

// The independent plan check: every working slot of every committed process
// piece lies inside one calendar interval of its resource, the working slots
// add up to the piece's duration, and no two pieces on one resource overlap.
// Returns one line per problem.
std::vector<std::string> checkPlan(const std::vector<boost::shared_ptr<aps::OperationSchedule>>& placements,
                                   const std::map<std::string, std::vector<Interval>>& calendars) {
  // Slots are checked as they are read and then remembered per resource, so each new slot is
  // compared with all that came before it and every pair on a resource is looked at once. The
  // result does not depend on the order of the placements.
  std::vector<std::string> problems;
  std::map<std::string, std::vector<std::pair<Interval, std::string>>> used;
  for (const auto& placement : placements) {
    const std::string id = placement->getOperation()->getId();
    // Having assigned resources is what marks a placement as committed. One that is only set on
    // its operation has a main resource but an empty assignment.
    if (placement->getAssignedResources().empty()) problems.push_back(id + " is not committed");
    const std::string resource = placement->mainResource()->resource()->resourceId;
    const aps::WorkSchedule* piece = placement->getSchedule(aps::ScheduleTypeEnum::processSchedule);
    time_duration worked(0, 0, 0);
    for (const auto& s : piece->getTimeBlock()->getTimeBlock().time_slots_) {
      // Invalid and empty slots are not working time: they neither add to the sum nor have to lie
      // in the calendar.
      if (!s.valid || s.end_time_ == s.begin_time_) continue;
      worked += s.end_time_ - s.begin_time_;
      // Throws for a resource that has no calendar entry, so every resource in a plan must have
      // been made through the fixture.
      const auto& calendar = calendars.at(resource);
      // One interval has to hold the whole slot. With opening hours 8 to 12 and 13 to 17, a slot
      // from 11 to 14 fails although both its ends are in open time, while a slot ending exactly
      // at 12 passes.
      const bool inside = std::any_of(calendar.begin(), calendar.end(), [&s](const Interval& open) {
        return open.first <= s.begin_time_ && s.end_time_ <= open.second;
      });
      if (!inside) problems.push_back(id + " works outside the calendar of " + resource);
      for (const auto& other : used[resource]) {
        // Touching slots do not overlap: 8 to 11 and 11 to 13 fail the strict comparison at 11.
        // Slots with the same id are passed over, because one placement may have several, so
        // different placements need different ids for this check to see them.
        if (other.second != id && s.begin_time_ < other.first.second && other.first.first < s.end_time_) {
          problems.push_back(id + " overlaps " + other.second + " on " + resource);
        }
      }
      used[resource].push_back({{s.begin_time_, s.end_time_}, id});
    }
    // Catches a piece whose slots are all well placed but too short or too long, for instance four
    // hours of duration with only three hours of slots.
    if (worked != piece->getDur()) problems.push_back(id + " works less or more than its duration");
  }
  return problems;
}

class AssignHelperTest : public testing::Test {
 protected:
  void SetUp() override {
    // The calculator manager is one instance for the whole process. Its calculator is kept here
    // and put back in TearDown, or the tests that run afterwards in the same binary would size
    // their pieces with this one.
    saved = aps::CalculatorMgr::instance().propertyCalculator;
    aps::CalculatorMgr::instance().propertyCalculator = boost::make_shared<ProcessPieceCalculator>();
  }
  void TearDown() override { aps::CalculatorMgr::instance().propertyCalculator = saved; }

  // Has to run before candidate() is called for the same id, which looks the resource up in the
  // map. Calling it again with an id replaces the earlier resource and its calendar.
  boost::shared_ptr<aps::Resource> resource(const std::string& id, std::vector<Interval> calendar) {
    auto r = boost::make_shared<aps::Resource>(false);
    r->resourceId = id;
    // Failure reasons list the code and not the id, which is why the expected texts read CR1 for
    // resource R1.
    r->resourceCode = "C" + id;
    r->subTaskTypes = {TypeWord(aps::ScheduleTypeEnum::processSchedule)};
    std::vector<utility::TimeSlotWithEfficiency> slots;
    // The slots are built from the calendar before it is moved into the map below; after that move
    // the parameter must not be read.
    for (const Interval& open : calendar) slots.push_back(helperSlot(open.first, open.second));
    r->availableTimes = Block(std::move(slots));
    r->init(true);
    resources[id] = r;
    calendars[id] = std::move(calendar);
    return r;
  }

  // A main candidate on the resource taking `perUnit` per unit of quantity.
  Candidate candidate(const std::string& resourceId, time_duration perUnit, double batch = 0, int priority = 0) {
    auto record = boost::make_shared<aps::CandidateResourceImpl>();
    record->resourceId = resourceId;
    record->resourceType = boost::make_shared<aps::ResourceTypeEnum::Type>(aps::ResourceTypeEnum::mainResource);
    record->processDuration.taskDurationEffective.emplace();
    record->processDuration.taskDurationEffective->dur = perUnit;
    // A rule for a quantity of one makes the duration a rate: one minute here and a quantity of 40
    // give 40 minutes.
    record->processDuration.taskDurationEffective->quantity = 1;
    record->priority = priority;
    // Zero means no batch limit. The field is then left unset, which is different from a limit of
    // zero, and a piece may take all that is left.
    if (batch > 0) record->maxMadeBatch = boost::make_shared<double>(batch);
    return boost::make_shared<aps::CandidateResource>(record, resources.at(resourceId));
  }

  Op operation(const std::string& id, double quantity, std::vector<Candidate> candidates) {
    Op op = HandSplitOperation::make(id, quantity);
    op->setCandidateResource(candidates);
    // Requests carry plain pointers to operations, so the fixture keeps each one alive until the
    // test ends, even when a loop makes several with the same id.
    operations.push_back(op);
    return op;
  }

  Request request(const Op& op, ptime begin = at(0), ptime end = at(23, 59)) {
    Request r(op.get(), begin, end, nullptr);
    // All requests of a test write into the one list of the fixture. Reasons pile up from call to
    // call unless the test empties it in between.
    r.failedReasons = &reasons;
    return r;
  }

  template <class Helper>
  Helper& ready(Helper& helper) {
    // The helper shares these two objects with the fixture, so a test can change the comparator's
    // answer or the strategy's refusals later without calling this again.
    helper.init(comparator, strategy);
    return helper;
  }

  // "type" and resource codes of each recorded reason.
  std::vector<std::string> reasonTexts() const {
    std::vector<std::string> texts;
    for (const Json::Value& reason : reasons) {
      std::string text = reason["type"].asString();
      // A reason without resources yields its bare type, since reading a missing member of a
      // constant value gives null and there is nothing to walk.
      for (const Json::Value& code : reason["resources"]) text += " " + code.asString();
      texts.push_back(text);
    }
    return texts;
  }

  std::vector<std::string> piecesOf(const Op& op) const {
    std::vector<std::string> pieces;
    for (const auto& child : op->getSplittedOperations()) {
      const auto& placement = child->getSchedule();
      // Gives texts such as 40@R1, with a dash for a child that has no placement. The quantity is
      // cut to a whole number, so the tests use whole quantities.
      pieces.push_back(std::to_string(static_cast<int>(child->getQuantity())) + "@" +
                       (placement ? placement->mainResource()->resource()->resourceId : std::string("-")));
    }
    return pieces;
  }

  // Notes in asked the main resource of each search, which lets a test prove that a candidate was
  // never tried, and turns down the resources named in refused.
  boost::shared_ptr<fakes::EarliestFitAssignStrategy> strategy = boost::make_shared<fakes::EarliestFitAssignStrategy>();
  // Answers of a script: 0 puts the first placement ahead, 1 the second, 2 is a tie and 3 a veto.
  // A null script expresses no preference, so candidates stay in the order they were given.
  boost::shared_ptr<fakes::ScriptedScheduleComparator> comparator =
      boost::make_shared<fakes::ScriptedScheduleComparator>();
  boost::shared_ptr<aps::PropertyCalculator> saved;
  std::map<std::string, boost::shared_ptr<aps::Resource>> resources;
  std::map<std::string, std::vector<Interval>> calendars;
  std::vector<Op> operations;
  Json::Value reasons = Json::Value(Json::arrayValue);
};

// The main resource's id of a placement.
std::string mainOf(const aps::OperationSchedule* placement) {
  return placement->mainResource()->resource()->resourceId;
}

// ---- the helper without split ---------------------------------------------------

TEST_F(AssignHelperTest, ASmallPlantIsPlacedInsideCalendarsWithoutOverlapsOrLeftWithItsReasons) {
  resource("R1", {{at(8), at(12)}, {at(13), at(17)}});
  resource("R2", {{at(8), at(10)}});
  resource("R3", {{at(9), at(11)}, {at(14), at(16)}});
  // Lower priority numbers are preferred; ties keep the candidates' order.
  comparator->answer = [](const aps::OperationSchedule* a, const aps::OperationSchedule* b) {
    const int pa = a->mainResource()->getImpl()->priority;
    const int pb = b->mainResource()->getImpl()->priority;
    return pa < pb ? 0 : pa > pb ? 1 : 2;
  };
  // The operations compete in this order, each finding only what the earlier ones left. A and C
  // use seven of R1's eight open hours, so its last hour is too short for E's 90 minutes. R2 opens
  // for two hours, which B fills and which A and F, with three each, could not use anyway.
  const std::vector<Op> plant = {
      operation("A", 3, {candidate("R1", hours(1)), candidate("R2", hours(1), 0, -1)}),
      operation("B", 2, {candidate("R2", hours(1)), candidate("R3", hours(1))}),
      operation("C", 4, {candidate("R1", hours(1))}),
      operation("D", 2, {candidate("R3", hours(1))}),
      operation("E", 90, {candidate("R3", minutes(1)), candidate("R1", minutes(1))}),
      operation("F", 3, {candidate("R2", hours(1))}),
  };
  BaseHelper helper;
  ready(helper);

  std::vector<boost::shared_ptr<aps::OperationSchedule>> placed;
  std::map<std::string, std::vector<std::string>> unplaced;
  for (const Op& op : plant) {
    // Emptied for each operation, so that the texts stored for an unplaced one do not include
    // failures of the operations before it.
    reasons = Json::Value(Json::arrayValue);
    if (helper.assign(request(op))) {
      placed.push_back(op->getSchedule());
    } else {
      // A failed assignment must not leave a trial placement set on the operation.
      EXPECT_FALSE(op->getSchedule()) << op->getId();
      unplaced[op->getId()] = reasonTexts();
    }
  }

  EXPECT_EQ(checkPlan(placed, calendars), std::vector<std::string>{});
  std::map<std::string, std::string> where;
  for (const auto& p : placed) where[p->getOperation()->getId()] = mainOf(p.get());
  // A's three hours do not fit its preferred R2; B ties and takes its first
  // candidate; C's four hours do not fit before R1's break and take its
  // afternoon; E finds R1 full and fits R3's afternoon; F finds R2 full.
  EXPECT_EQ(where, (std::map<std::string, std::string>{
                       {"A", "R1"}, {"B", "R2"}, {"C", "R1"}, {"D", "R3"}, {"E", "R3"}}));
  EXPECT_EQ(unplaced, (std::map<std::string, std::vector<std::string>>{{"F", {"TIME_NOT_FOUND CR2"}}}));
  // Every committed placement is on its resource's plan and nothing else is.
  for (const auto& r : resources) {
    std::size_t expected = 0;
    for (const auto& p : placed) expected += mainOf(p.get()) == r.first;
    // Two are expected on R1 (A and C), one on R2 (B) and two on R3 (D and E). A candidate that
    // was tried and not chosen, but still stood on a timeline, would raise one of these counts.
    EXPECT_EQ(r.second->getCurentSolution()->getAllSchedules().size(), expected) << r.first;
  }
}

TEST_F(AssignHelperTest, CandidatesAreRankedStablyAndOnlyAnOutrightPreferenceMovesOneAhead) {
  // Scores by resource: lower is better; the comparator answers 3 (a veto of
  // the pair, not of a candidate) for R4 against R3, which must not reorder.
  const std::map<std::string, int> score = {{"R1", 2}, {"R2", 1}, {"R3", 2}, {"R4", 2}, {"R5", 1}, {"R6", 0}};
  std::vector<Candidate> candidates;
  // The map is walked in key order, so the candidates are offered as R1 to R6. The expected
  // ranking relies on this for its ties.
  for (const auto& s : score) {
    resource(s.first, {{at(8), at(17)}});
    candidates.push_back(candidate(s.first, hours(1)));
  }
  comparator->answer = [&score](const aps::OperationSchedule* a, const aps::OperationSchedule* b) {
    // Each candidate is also compared with itself, and a veto there removes it. R6 has the best
    // score of all and would lead the ranking if this answer did not drop it.
    if (a == b) return mainOf(a) == "R6" ? 3 : 2;
    if (mainOf(a) == "R4" && mainOf(b) == "R3") return 3;
    const int sa = score.at(mainOf(a));
    const int sb = score.at(mainOf(b));
    return sa < sb ? 0 : sa > sb ? 1 : 2;
  };
  Op op = operation("A", 1, candidates);
  BaseHelper helper;
  ready(helper);

  std::vector<std::string> order;
  // Ranking commits nothing, which is why the same operation can still be assigned further down.
  // Score 1 gives R2 and R5, score 2 gives R1, R3 and R4, each group in the order offered.
  for (const auto& best : helper.genSchedules(request(op), op->getMainCandidateResources())) {
    order.push_back(mainOf(best.schedule.get()));
    EXPECT_EQ(best.operation, op);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"R2", "R5", "R1", "R3", "R4"})) << "R6 vetoed itself";
  EXPECT_TRUE(reasons.empty()) << "a veto leaves no reason";

  // Without a preference the first candidate made is the one committed.
  comparator->answer = nullptr;
  ASSERT_TRUE(helper.assign(request(op)));
  EXPECT_EQ(mainOf(op->getSchedule().get()), "R1");
}

TEST_F(AssignHelperTest, WhatIsNeverSearchedAndWhatLeavesAReason) {
  resource("R1", {{at(8), at(10)}});
  resource("R2", {{at(8), at(17)}});

  SCOPED_TRACE("a required main resource: other combinations are neither searched nor reported");
  {
    Op op = operation("A", 1, {candidate("R1", hours(1)), candidate("R2", hours(1))});
    BaseHelper helper;
    ready(helper);
    aps::AssignedResources keep;
    keep.mainResource = resources.at("R2").get();
    // The request takes the address of the required resources, so they have to outlive the call.
    Request r(op.get(), at(0), at(23), &keep);
    r.failedReasons = &reasons;
    ASSERT_TRUE(helper.assign(r));
    EXPECT_EQ(strategy->asked, std::vector<std::string>{"R2"});
    EXPECT_TRUE(reasons.empty());
  }
  SCOPED_TRACE("one reason per failing candidate; none without a list");
  {
    strategy->asked.clear();
    Op op = operation("B", 5, {candidate("R1", hours(1)), candidate("R2", hours(1))});
    BaseHelper helper;
    ready(helper);
    // The end of the window makes the failure: before 12 o'clock R1 offers two hours and R2 at
    // most four, while five are needed. Without the limit R2's day would be long enough.
    Request r = request(op, at(0), at(12));
    EXPECT_FALSE(helper.assign(r));
    EXPECT_EQ(reasonTexts(), (std::vector<std::string>{"TIME_NOT_FOUND CR1", "TIME_NOT_FOUND CR2"}));
    EXPECT_FALSE(op->getSchedule());
    r.failedReasons = nullptr;
    EXPECT_FALSE(helper.assign(r));
    // Still the two reasons of the first call: the second one failed in the same way but had no
    // list to write to.
    EXPECT_EQ(reasons.size(), 2u);
  }
  SCOPED_TRACE("no main candidate");
  {
    reasons = Json::Value(Json::arrayValue);
    Op op = operation("C", 1, {});
    BaseHelper helper;
    ready(helper);
    EXPECT_FALSE(helper.assign(request(op)));
    EXPECT_EQ(reasonTexts(), std::vector<std::string>{"MAIN_CANDIDATESOURCE_MISSING"});
  }
}

TEST_F(AssignHelperTest, AnOperationWhosePlacementIsCommittedKeepsIt) {
  resource("R1", {{at(8), at(17)}});
  Op op = operation("A", 2, {candidate("R1", hours(1))});
  BaseHelper helper;
  ready(helper);
  ASSERT_TRUE(helper.assign(request(op)));
  const boost::shared_ptr<aps::OperationSchedule> committed = op->getSchedule();
  // Forgets the search of the first assignment, so that an empty list below proves the second one
  // did not search.
  strategy->asked.clear();

  // False means here that nothing new was placed, not that the operation has no placement. The
  // split helper differs: it answers true when nothing is left to place.
  EXPECT_FALSE(helper.assign(request(op)));
  EXPECT_TRUE(strategy->asked.empty()) << "no search";
  EXPECT_TRUE(reasons.empty());
  // The placement is neither orphaned on the timeline nor lost to its
  // operation.
  EXPECT_EQ(op->getSchedule(), committed);
  EXPECT_EQ(resources.at("R1")->getCurentSolution()->getAllSchedules().size(), 1u);
  EXPECT_FALSE(committed->getAssignedResources().empty());
}

TEST_F(AssignHelperTest, ARefusedHeadIsRolledBackAndNotFollowedByTheNextCandidate) {
  resource("R1", {{at(8), at(17)}});
  resource("R2", {{at(8), at(17)}});
  // Both kinds of refusal are tried, because ranking and committing one head must treat them
  // alike. Only the passes of the split helper's assign make a difference between them.
  for (kernel::ProcessStatus refusal : {kernel::Rejected, kernel::RetryAllowed}) {
    auto step = boost::make_shared<ScriptedStep>(std::vector<kernel::ProcessStatus>{refusal});
    Op op = operation("A", 1, {candidate("R1", hours(1)), candidate("R2", hours(1))});
    OperationAssignHelperWithSplit helper(boost::shared_ptr<aps::PostProcessForSchedule>(chainOf(step)));
    ready(helper);
    const Request r = request(op);
    // Ranking and committing are called separately here to see the status itself, which assign
    // would turn into true or false.
    const auto ranked = helper.genSchedules(r, op->getMainCandidateResources());
    ASSERT_EQ(ranked.size(), 2u);
    EXPECT_EQ(helper.selectBestSchedule(ranked, r), refusal);
    EXPECT_EQ(step->calls, 1u) << "only the head is tried";
    EXPECT_GE(step->rollbacks, 1);
    EXPECT_TRUE(resources.at("R1")->getCurentSolution()->getAllSchedules().empty());

    BaseHelper whole;
    // The same step serves again, so its counters go on from the split helper's call. They are
    // therefore checked before this point.
    whole.postProcess = chainOf(step);
    ready(whole);
    // The base helper makes no further pass after RetryAllowed: either refusal ends in false with
    // the operation left unplaced.
    EXPECT_FALSE(whole.assign(r));
    EXPECT_FALSE(op->getSchedule());
  }
}

TEST_F(AssignHelperTest, TheMostSuitableScheduleIsSetButNotCommitted) {
  resource("R1", {{at(8), at(17)}});
  resource("R2", {{at(8), at(17)}});
  resource("R3", {{at(8), at(17)}});
  Op op = operation("A", 1, {candidate("R1", hours(1)), candidate("R2", hours(1)), candidate("R3", hours(1))});
  BaseHelper helper;
  ready(helper);

  struct Case {
    const char* name;
    std::set<std::string> refused;
    fakes::ScriptedScheduleComparator::Answer answer;
    std::string best;
  };
  const std::vector<Case> cases = {
      {"ties keep the first", {}, nullptr, "R1"},
      {"an outright preference wins", {},
       [](const aps::OperationSchedule* a, const aps::OperationSchedule* b) {
         // R3 is offered last and still wins, since it is preferred outright to R1 and R2 while
         // those two tie.
         return a != b && mainOf(a) == "R3" ? 0 : 2;
       },
       "R3"},
      {"a vetoed candidate is never the best", {"R1"},
       [](const aps::OperationSchedule* a, const aps::OperationSchedule* b) {
         // The strategy finds no place on R1 and R2 vetoes itself, so R3 is the only one left
         // although nothing prefers it.
         return a == b && mainOf(a) == "R2" ? 3 : 2;
       },
       "R3"},
      {"nothing fits", {"R1", "R2", "R3"}, nullptr, "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    strategy->refused = c.refused;
    comparator->answer = c.answer;
    const IOperationAssignHelper::BestSchedule best = helper.genMostSuitableSchedule(request(op));
    EXPECT_EQ(best.schedule ? mainOf(best.schedule.get()) : "-", c.best);
    // One operation runs through all the cases, so the last one also shows that a search without
    // result clears the schedule set by the case before it.
    EXPECT_EQ(op->getSchedule(), best.schedule);
    if (best.schedule) {
      EXPECT_TRUE(best.schedule->getAssignedResources().empty()) << "not committed";
    }
  }
  EXPECT_TRUE(resources.at("R1")->getCurentSolution()->getAllSchedules().empty());
}

// ---- the split kind ---------------------------------------------------------------

TEST_F(AssignHelperTest, PiecesOfEachCandidatesBatchSizeArePlacedPassByPass) {
  resource("R1", {{at(8), at(17)}});
  resource("R2", {{at(8), at(17)}});
  Op op = operation("A", 100, {candidate("R1", minutes(1), 40), candidate("R2", minutes(1), 60)});
  OperationAssignHelperWithSplit helper;
  ready(helper);

  // The quantity left goes 100, 60, 20, 0. In the last pass both candidates are above what is
  // left, so each offers a piece of 20 and the tie again goes to R1.
  ASSERT_TRUE(helper.assign(request(op)));
  // Tied pieces: the earlier candidate's is committed in every pass, each
  // cut from what the earlier passes left.
  EXPECT_EQ(piecesOf(op), (std::vector<std::string>{"40@R1", "40@R1", "20@R1"}));
  EXPECT_DOUBLE_EQ(op->getLeftQuantity(), 0.0);
  std::vector<boost::shared_ptr<aps::OperationSchedule>> placed;
  for (const auto& child : op->getSplittedOperations()) placed.push_back(child->getSchedule());
  EXPECT_EQ(checkPlan(placed, calendars), std::vector<std::string>{});

  // Preferring the larger piece takes R2's 60 first, then 40 from R1.
  comparator->answer = [](const aps::OperationSchedule* a, const aps::OperationSchedule* b) {
    // In the first pass 60 beats 40. That leaves 40, for which both candidates offer a piece of
    // 40; neither is larger, so the tie falls to R1.
    return a != b && a->getOperation()->getQuantity() > b->getOperation()->getQuantity() ? 0 : 2;
  };
  Op other = operation("B", 100, {candidate("R1", minutes(1), 40), candidate("R2", minutes(1), 60)});
  ASSERT_TRUE(helper.assign(request(other)));
  EXPECT_EQ(piecesOf(other), (std::vector<std::string>{"60@R2", "40@R1"}));
}

TEST_F(AssignHelperTest, PassesRetryAfterARetryAnswerAndStopAfterARefusal) {
  resource("R1", {{at(8), at(17)}});
  struct Case {
    const char* name;
    std::vector<kernel::ProcessStatus> script;
    bool placed;
    std::vector<std::string> pieces;
    std::size_t calls;
  };
  // The calls count every pass, refused ones included: one retry and three accepted pieces make 4.
  // In the second case the piece accepted first stays committed although the assignment as a whole
  // fails. The third never gets an accepting answer and ends at the retry limit.
  const std::vector<Case> cases = {
      {"retry, then accept twice", {kernel::RetryAllowed, kernel::Accepted}, true, {"40@R1", "40@R1", "20@R1"}, 4},
      {"accept, then refuse", {kernel::Accepted, kernel::Rejected}, false, {"40@R1"}, 2},
      {"retry forever", {kernel::RetryAllowed}, false, {}, OperationAssignHelperWithSplit::kMaxRetries},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reasons = Json::Value(Json::arrayValue);
    auto step = boost::make_shared<ScriptedStep>(c.script);
    Op op = operation(c.name, 100, {candidate("R1", minutes(1), 40)});
    OperationAssignHelperWithSplit helper(boost::shared_ptr<aps::PostProcessForSchedule>(chainOf(step)));
    ready(helper);
    EXPECT_EQ(helper.assign(request(op)), c.placed);
    EXPECT_EQ(piecesOf(op), c.pieces);
    EXPECT_EQ(step->calls, c.calls);
    if (c.calls == OperationAssignHelperWithSplit::kMaxRetries) {
      EXPECT_EQ(reasonTexts(), std::vector<std::string>{"TIME_NOT_FOUND"}) << "given up, with a reason";
    }
  }
}

TEST_F(AssignHelperTest, ACommitThatDoesNotLowerTheQuantityEndsThePasses) {
  resource("R1", {{at(8), at(17)}});
  auto step = boost::make_shared<ScriptedStep>(std::vector<kernel::ProcessStatus>{kernel::Accepted});
  Op op = operation("A", 100, {candidate("R1", minutes(1), 40)});
  // With justSetAssign the committing step accepts the piece without making the split effective,
  // so the quantity left stays at 100. The helper has to notice that a pass brought no progress,
  // or it would go on placing the same 40.
  OperationAssignHelperWithSplit helper(boost::shared_ptr<aps::PostProcessForSchedule>(chainOf(step, true)));
  ready(helper);
  EXPECT_TRUE(helper.assign(request(op)));
  EXPECT_EQ(step->calls, 1u) << "the same quantity is not placed again";
}

TEST_F(AssignHelperTest, SplitPassesSkipCandidatesWithoutTimeAndPlaceNothingWhenNothingIsLeft) {
  resource("R1", {{at(8), at(17)}});
  resource("R2", {{at(8), at(17)}});
  // R1's rule gives no time for the quantity, and the operation has no
  // process duration of its own.
  Op op = operation("A", 10, {candidate("R1", time_duration(0, 0, 0)), candidate("R2", minutes(1))});
  OperationAssignHelperWithSplit helper;
  ready(helper);
  // R1 is dropped before the strategy is asked, because a piece without duration cannot be
  // searched for. R2 then takes all 10, having no batch size.
  ASSERT_TRUE(helper.assign(request(op)));
  EXPECT_EQ(strategy->asked, std::vector<std::string>{"R2"});
  EXPECT_EQ(piecesOf(op), std::vector<std::string>{"10@R2"});

  strategy->asked.clear();
  EXPECT_TRUE(helper.assign(request(op))) << "nothing left to place";
  EXPECT_TRUE(strategy->asked.empty());

  Op none = operation("B", 10, {});
  EXPECT_FALSE(helper.assign(request(none)));
  EXPECT_EQ(reasonTexts(), std::vector<std::string>{"MAIN_CANDIDATESOURCE_MISSING"});
}

TEST_F(AssignHelperTest, APieceIsCutToTheCandidatesBatchSize) {
  resource("R1", {{at(8), at(17)}});
  aps::PreSplitForMainResourceWrapper wrapper;
  struct Case {
    const char* name;
    double batch;
    double alreadySplit;
    double piece;
  };
  // The piece is the smaller of the batch size and what is left: with 70 of 100 already split, 30
  // is below the batch of 40. When nothing is left no piece is made, shown here as -1.
  const std::vector<Case> cases = {
      {"batch 40 of 100", 40, 0, 40}, {"no batch size", 0, 0, 100}, {"batch above what is left", 40, 70, 30},
      {"nothing left", 40, 100, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Candidate main = candidate("R1", minutes(1), c.batch);
    Op op = operation("A", 100, {main});
    // A child added this way lowers the quantity left at once. A piece made by the wrapper does
    // not, and is not among the split operations until it is made effective.
    if (c.alreadySplit > 0) op->addChild("A_0", c.alreadySplit);
    aps::PreSplitForMainResource::Parameter p;
    p.operation = op;
    p.mainResource = main.get();
    const boost::shared_ptr<aps::Operation> piece = wrapper.split(p);
    EXPECT_EQ(piece ? piece->getQuantity() : -1, c.piece);
    if (!piece) continue;
    EXPECT_EQ(piece->getType(), aps::Operation::SUB_OPERATION);
    EXPECT_EQ(op->getSplittedOperations().size(), c.alreadySplit > 0 ? 1u : 0u) << "the piece stays pending";
    p.operation = piece;
    // Splitting must be repeatable: a sub-operation is not cut a second time, whatever the batch
    // size of the resource.
    EXPECT_EQ(wrapper.split(p), piece) << "a piece comes back unchanged";
  }
}

TEST_F(AssignHelperTest, ARequestForAPieceFoldsItBackAndPlacesItsParentAnew) {
  resource("R1", {{at(8), at(17)}});
  Op op = operation("A", 10, {candidate("R1", minutes(1))});
  const auto piece = op->addChild("A_0", 4);
  std::list<aps::Operation*> remaining;
  OperationAssignHelperWithSplit helper;
  ready(helper);
  Request r = request(op);
  // The request is built for the parent and then pointed at the piece, which keeps the window and
  // the list of reasons.
  r.operation = piece.get();
  r.remainingOperations = &remaining;
  EXPECT_EQ(helper.getAvailableOperatin(r), op.get());
  EXPECT_TRUE(op->getSplittedOperations().empty());

  const auto again = op->addChild("A_0", 4);
  r.operation = again.get();
  r.remainingOperations = nullptr;  // no list: nothing else to fold
  ASSERT_TRUE(helper.assign(r));
  // The whole 10 is placed, not the 4 of the requested piece: folding returned those 4 to the
  // parent before the pass cut a new piece from it.
  EXPECT_EQ(piecesOf(op), std::vector<std::string>{"10@R1"});
}

TEST_F(AssignHelperTest, FollowingPiecesLastPlacedOnTheSameResourcesAreFoldedBackWithTheRequestedOne) {
  resource("R1", {{at(8), at(17)}});
  Op op = operation("A", 100, {candidate("R1", minutes(1), 40)});
  Op other = operation("B", 1, {candidate("R1", minutes(1))});
  OperationAssignHelperWithSplit helper;
  ready(helper);
  // A first complete assignment gives three real pieces with placements, which then serve as the
  // previous plan.
  ASSERT_TRUE(helper.assign(request(op)));
  ASSERT_EQ(op->getSplittedOperations().size(), 3u);
  // The previous plan: each piece taken off again keeps its placement as its
  // original one and knows it ran on R1.
  auto onR1 = boost::make_shared<aps::IOperation::LastScheduleInfo>();
  onR1->resourceIds = {"R1"};
  std::vector<aps::Operation*> pieces;
  for (const auto& child : op->getSplittedOperations()) {
    child->getSchedule()->setUnAssigned(true);
    child->setLastScheduledInfo(onR1);
    pieces.push_back(child.get());
  }
  ASSERT_TRUE(pieces[0]->getOrignalSchedule());
  // The requested piece itself is not in the list; only the operations that follow it are. B has
  // never been placed and so ends the walk and stays in the list.
  std::list<aps::Operation*> remaining{pieces[1], pieces[2], other.get()};
  Request r = request(op);
  r.operation = pieces[0];
  r.remainingOperations = &remaining;

  ASSERT_TRUE(helper.assign(r));
  EXPECT_EQ(remaining, std::list<aps::Operation*>{other.get()}) << "the walk stops at an operation never placed";
  // The sum is 100 again. Had a following piece not been folded back, its quantity would still
  // count as split off and the new passes would have had less to place.
  EXPECT_EQ(piecesOf(op), (std::vector<std::string>{"40@R1", "40@R1", "20@R1"}));
  // The children are read from the operation anew, because the plain pointers collected above
  // belong to the pieces that were folded back.
  std::vector<boost::shared_ptr<aps::OperationSchedule>> placed;
  for (const auto& child : op->getSplittedOperations()) placed.push_back(child->getSchedule());
  EXPECT_EQ(checkPlan(placed, calendars), std::vector<std::string>{});
}

TEST_F(AssignHelperTest, APieceCountsAsEffectiveOnlyWhileItsGuardLives) {
  resource("R1", {{at(8), at(17)}});
  Op op = operation("A", 10, {candidate("R1", minutes(1))});
  const boost::shared_ptr<aps::Operation> piece = op->split(4);
  {
    // While the guard lives the piece of 4 counts as taken from the 10, leaving 6; its destructor
    // undoes that. This allows a trial with a piece that may never be committed.
    kernel::ToolsForEffectiveOneTime guard(piece.get());
    EXPECT_DOUBLE_EQ(op->getLeftQuantity(), 6.0);
  }
  EXPECT_DOUBLE_EQ(op->getLeftQuantity(), 10.0);
  // A null piece is accepted, both when the guard is made and when it ends, so callers need no
  // check of their own.
  kernel::ToolsForEffectiveOneTime nothing(nullptr);
}

// ---- configuration ----------------------------------------------------------------

TEST(AssignHelperSettings, PostProcessorsAsAListOrAsAChainObjectMakeTheSameChain) {
  struct Case {
    const char* json;
    std::size_t steps;
  };
  const std::vector<Case> cases = {
      {R"({"postProcessors": [{"makeEffective": {}}, {"makeEffective": {"justSetAssign": false}}]})", 2},
      {R"({"postProcessors": {"strategies": [{"makeEffective": {}}, {"makeEffective": {}}]}})", 2},
      {R"({})", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    OperationAssignHelperWithSplit split;
    testsupport::decodeInto(testsupport::parseJson(c.json), split);
    // Decoding always ends with a chain, even from empty settings, where it holds the one default
    // step. A helper that is only constructed has the bare committing step instead.
    const auto* chain = dynamic_cast<kernel::PostProcessorsForSchedule*>(split.postProcess.get());
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->strategies.size(), c.steps);
    EXPECT_TRUE(split.isSplitHelper());
    ASSERT_TRUE(split.preProcess);
  }
  OperationAssignHelperWithoutSplit whole;
  testsupport::decodeInto(testsupport::parseJson("{}"), whole);
  const auto* chain = dynamic_cast<kernel::PostProcessorsForSchedule*>(whole.postProcess.get());
  ASSERT_TRUE(chain && chain->strategies.size() == 1u);
  const auto* commit = dynamic_cast<aps::PostProcessForMakeEffective*>(chain->strategies[0].get());
  ASSERT_TRUE(commit);
  EXPECT_TRUE(commit->justSetAssign) << "the whole-operation kind does not make splits effective";
  EXPECT_FALSE(whole.isSplitHelper());

  // Writing the settings out leaves the steps in place.
  const auto before = whole.postProcess;
  const Json::Value written = testsupport::encodeOf(whole);
  EXPECT_TRUE(written.isMember("postProcessors"));
  EXPECT_TRUE(written.isMember("preProcess"));
  // The pointer is compared, not the contents: encoding may neither replace the chain nor take it
  // out of the helper.
  EXPECT_EQ(whole.postProcess, before);
}

// The key census walks what conf.json holds by the kinds the readers note:
// the steps are classes of the post-process register, each read with its
// own settings, whichever form the chain takes.
TEST(AssignHelperSettings, TheKeyCensusTakesTheStepsForClassesWithSettingsOfTheirOwn) {
  using objweave::KeyRecorder;
  for (const char* json : {R"({"postProcessors": [{"makeEffective": {"justSetAssign": false}}]})", "{}"}) {
    SCOPED_TRACE(json);
    // The recorder is shared by the whole process, so it is emptied before the run and again after
    // the keys are copied out. Each of the two settings is judged on its own keys.
    KeyRecorder::clear();
    KeyRecorder::start();
    {
      // Puts the prefix withsplit before the keys read while it lives; the block ends its life
      // before recording stops.
      const KeyRecorder::Root root("withsplit");
      OperationAssignHelperWithSplit split;
      testsupport::decodeInto(testsupport::parseJson(json), split);
    }
    KeyRecorder::stop();
    const std::map<std::string, KeyRecorder::Kind> keys = KeyRecorder::keys();
    KeyRecorder::clear();
    // Guards the lookup below, which would throw for a missing key. The key must be noted for
    // empty settings too, where the reader found nothing under it.
    ASSERT_EQ(keys.count("withsplit.postProcessors"), 1u);
    EXPECT_EQ(keys.at("withsplit.postProcessors"), KeyRecorder::Kind::dynamic);
  }
}

TEST(AssignHelperSettings, BadPostProcessorsNameTheKey) {
  const char* const bad[] = {R"({"postProcessors": 5})", R"({"postProcessors": {"steps": []}})",
                             R"({"postProcessors": [{"noSuchStep": {}}]})"};
  for (const char* json : bad) {
    SCOPED_TRACE(json);
    OperationAssignHelperWithoutSplit helper;
    // Stays empty when decoding throws nothing, and the search below then fails as well, so
    // settings that are accepted by mistake do not pass. For the unknown step the message must
    // still name the outer key.
    std::string what;
    try {
      testsupport::decodeInto(testsupport::parseJson(json), helper);
    } catch (const std::exception& error) {
      what = error.what();
    }
    EXPECT_NE(what.find("postProcessors"), std::string::npos) << what;
  }
}

TEST(AssignHelperSettings, AClonesSharesEveryStepAndTheDefaultSplitKindCommitsWithOneStep) {
  OperationAssignHelperWithSplit split;
  EXPECT_TRUE(dynamic_cast<aps::PostProcessForMakeEffective*>(split.postProcess.get()));
  split.comparator = boost::make_shared<fakes::ScriptedScheduleComparator>();
  split.assignStrategy = boost::make_shared<fakes::EarliestFitAssignStrategy>();
  std::unique_ptr<IOperationAssignHelper> copy(split.clone());
  ASSERT_TRUE(dynamic_cast<OperationAssignHelperWithSplit*>(copy.get()));
  EXPECT_EQ(copy->preProcess, split.preProcess);
  EXPECT_EQ(copy->preSplit, split.preSplit);
  // Equal pointers mean that a clone and its source run the very same steps, so whatever state a
  // step keeps is common to both.
  EXPECT_EQ(copy->postProcess, split.postProcess);
  EXPECT_EQ(copy->comparator, split.comparator);
  EXPECT_EQ(copy->assignStrategy, split.assignStrategy);

  // Only a bare step: it refuses everything.
  OperationAssignHelperWithSplit refusing(boost::make_shared<aps::PreProcessForSchedule>());
  // Compares the exact class. A dynamic cast would also accept a class derived from the bare step,
  // such as the committing one.
  EXPECT_EQ(typeid(*refusing.postProcess), typeid(aps::PostProcessForSchedule));
}

}  // namespace
