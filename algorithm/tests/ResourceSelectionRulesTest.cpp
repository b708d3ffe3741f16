// The resource-selection rules that value a candidate by a plain time,
// duration or fit, created by their registered names: which of two
// candidates each ranks first (both directions, ties within a second, far
// reference instants), the values that do not depend on the clock (empty
// plans, exact due dates, tags, previous placements), the values of
// candidates without work order or process piece, and their settings.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "RankedOperation.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/CleanupSchedule.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/SetupSchedule.h"
#include "kernel/obj/Solution.h"
#include "kernel/strategy/ResourceCompareStrategy.h"
#include "kernel/strategy/ScheduleComparator.h"
#include "objweave/Binder.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace {

using algorithmtest::RankedOperation;
using aps::RegistersKey;
using testsupport::at;
using testsupport::onDay;
using namespace testsupport::timenames;
typedef aps::ResourceCompareStrategy SelectionRule;
typedef aps::Schedule::Block Block;

// Larger values rank first, so this is the best rank a rule can give. The tests expect it for a
// resource whose plan is still empty.
const double kSelectionLargest = std::numeric_limits<double>::max();
// This is the most negative finite double, not min(), which is the smallest positive one. It puts
// a candidate without a process piece last under "ASC".
const double kLowest = std::numeric_limits<double>::lowest();

// The settings text is pasted in as it stands, so it must be a complete JSON object. The default
// "{}" leaves every setting out, and a refused setting shows up as an exception from this call.
boost::shared_ptr<SelectionRule> selectionRuleNamed(const std::string& name, const std::string& settings = "{}") {
  // The pieces join to an object with the rule's name as its one key, for example
  // {"resourceTagMinimize": {"tag": "hot"}}.
  return aps::RegistersManager::createObj<boost::shared_ptr<SelectionRule>>(RegistersKey::RESOURCE_COMPARE,
                                                                   R"({")" + name + R"(": )" + settings + "}");
}

// getValue takes a list of candidates, and the inner braces make a list of one.
double valueOf(const SelectionRule& rule, const aps::OperationSchedule* candidate) { return rule.getValue({candidate}); }

// Two resources on a long calendar, candidates placed on them, and work
// already in their plans.
class ResourceSelectionRules : public testing::Test {
 protected:
  // The framework builds a fresh fixture for each test, so tags and plans that one test puts on
  // these resources do not reach the next.
  ResourceSelectionRules() {
    first = resourceNamed("R1");
    second = resourceNamed("R2");
    tool = resourceNamed("T1");
  }

  // The id, the accepted piece types and the calendar are all filled in before init runs, so a new
  // field belongs above that call too.
  static boost::shared_ptr<aps::Resource> resourceNamed(const std::string& id) {
    auto resource = boost::make_shared<aps::Resource>(false);
    resource->resourceId = id;
    // Candidates and plans here use process, setup and cleanup pieces, so all three types are
    // listed.
    resource->subTaskTypes = {TypeWord(aps::ScheduleTypeEnum::processSchedule),
                              TypeWord(aps::ScheduleTypeEnum::setupSchedule),
                              TypeWord(aps::ScheduleTypeEnum::cleanupSchedule)};
    resource->availableTimes = Block(onDay(1, 0), onDay(30, 0), 1);
    resource->init(true);
    return resource;
  }

  // The candidate points at the shared resource object itself, so tags set and work planned on it
  // later also count for candidates made earlier.
  static boost::shared_ptr<aps::CandidateResource> candidateOn(const boost::shared_ptr<aps::Resource>& resource) {
    auto record = boost::make_shared<aps::CandidateResourceImpl>();
    record->resourceId = resource->resourceId;
    return boost::make_shared<aps::CandidateResource>(record, resource);
  }

  // The length and the block come from the same two instants, so they cannot disagree. A 10 minute
  // setup before 08:00 gives a piece of 10 minutes over 07:50 to 08:00.
  template <class Piece>
  static boost::shared_ptr<Piece> pieceOf(ptime begin, ptime end) {
    auto piece = boost::make_shared<Piece>(end - begin);
    piece->setTimeBlock(Block(begin, end, 1));
    return piece;
  }

  // A candidate of `op` (none: a placement without operation) on
  // `resource`: its process piece over [begin, end) (none when `end` is not
  // after `begin`), a setup piece before and a cleanup piece after it.
  const aps::OperationSchedule* candidate(aps::Operation* op, const boost::shared_ptr<aps::Resource>& resource,
                                          ptime begin, ptime end, time_duration setup = time_duration(0, 0, 0),
                                          time_duration cleanup = time_duration(0, 0, 0),
                                          std::vector<boost::shared_ptr<aps::Resource>> tools = {}) {
    // Tools come after the main resource in the combination. With no tools, the main resource
    // stands alone.
    std::vector<boost::shared_ptr<aps::CandidateResource>> toolCandidates;
    for (const auto& t : tools) toolCandidates.push_back(candidateOn(t));
    auto placement = boost::make_shared<aps::OperationSchedule>(
        op, boost::make_shared<aps::CandidateResources>(candidateOn(resource), toolCandidates));
    // Equal instants skip the process piece: begin and end at 09:00 with one hour of setup leave a
    // placement holding only a setup from 08:00 to 09:00.
    if (end > begin) placement->processSchedule(pieceOf<aps::ProcessSchedule>(begin, end).get());
    // Setup is laid backwards from the begin, so it never shifts the process piece. Zero means no
    // setup piece at all, not an empty one.
    if (setup > time_duration(0, 0, 0))
      placement->setupSchedule(pieceOf<aps::SetupSchedule>(begin - setup, begin).get());
    if (cleanup > time_duration(0, 0, 0)) {
      placement->cleanupSchedule(pieceOf<aps::CleanupSchedule>(end, end + cleanup).get());
    }
    // The fixture keeps the owning pointer, so the bare pointer returned stays valid for the whole
    // test. Growth of the vector moves the owners, not the placements.
    candidates.push_back(placement);
    return placement.get();
  }

  // Work of its own operation already planned on `resource`.
  void plan(const boost::shared_ptr<aps::Resource>& resource, ptime begin, ptime end) {
    // The number of pieces planned so far makes the id unique: PLANNED0, then PLANNED1.
    auto op = boost::make_shared<RankedOperation>("PLANNED" + std::to_string(planned.size()));
    auto piece = pieceOf<aps::ProcessSchedule>(begin, end);
    piece->setOperation(op.get());
    // A failed ASSERT leaves only this helper, not the calling test, and it compiles only because
    // the helper returns void.
    ASSERT_TRUE(resource->getCurentSolution()->addSchedule(piece.get(), true));
    // The piece was given a bare pointer to its operation, so the fixture has to keep the
    // operation alive.
    plannedOperations.push_back(op);
    planned.push_back(piece);
  }

  // Operations are kept in the order they are made, and a test may reach them by index, so a new
  // call placed before others shifts those indexes.
  RankedOperation* operation(const std::string& id) {
    operations.push_back(RankedOperation::make(id));
    return operations.back().get();
  }

  // This is the element type of subTaskTypes. resourceNamed can use it above its declaration
  // because member function bodies are compiled once the class is complete.
  typedef objweave::EnumHelper<aps::ScheduleTypeEnum> TypeWord;

  boost::shared_ptr<aps::Resource> first;
  boost::shared_ptr<aps::Resource> second;
  boost::shared_ptr<aps::Resource> tool;
  std::vector<boost::shared_ptr<RankedOperation>> operations;
  std::vector<boost::shared_ptr<RankedOperation>> plannedOperations;
  std::vector<boost::shared_ptr<aps::OperationSchedule>> candidates;
  // Declared last: plans refer to their pieces, which go first.
  std::vector<boost::shared_ptr<aps::ProcessSchedule>> planned;
};

// Each case puts one candidate on R1 and one on R2 and asks the rule under its default direction
// and under "DESC".
TEST_F(ResourceSelectionRules, TimesAndCostsRankTheEarlierOrCheaperCandidateBothWays) {
  struct Case {
    const char* rule;
    const char* what;
    ptime firstBegin, firstEnd;
    time_duration firstSetup, firstCleanup;
    ptime secondBegin, secondEnd;
    time_duration secondSetup, secondCleanup;
    double ascending;  // comp(first, second) under "ASC"; "DESC" answers the opposite
  };
  // A zero duration makes candidate() leave out the setup or cleanup piece.
  const time_duration none(0, 0, 0);
  // Extra pieces are chosen to mislead a rule that counts too much. The first compareByEndTime
  // candidate ends at 10:00 but cleans up until 15:00, and still beats an end at 11:00. In the
  // setup and cleanup case, 10 + 5 = 15 minutes beat 20 + 0. Lengths of 1.4 s and 1.6 s tie
  // because both drop to 1 s; rounding would give 1 s and 2 s and break the tie.
  const Case cases[] = {
      // A hundred years ahead of now: more seconds than 32 bits hold.
      {"earliestAvailable", "earlier begin", at(8), at(9), none, none, at(9), at(10), none, none, 1.0},
      {"earliestAvailable", "begins 1.4 s and 1.6 s into one second tie", at(8) + milliseconds(400), at(9), none, none,
       at(8) + milliseconds(600), at(9), none, none, 0.0},
      {"compareByEndTime", "earlier process end, setup and cleanup not counted", at(8), at(10), none, hours(5), at(8),
       at(11), none, none, 1.0},
      {"compareByEndTime", "ends 1.4 s and 1.6 s before the reference tie", ptime(date(9998, 12, 31)),
       ptime(date(9999, 1, 1)) - milliseconds(1400), none, none, ptime(date(9998, 12, 31)),
       ptime(date(9999, 1, 1)) - milliseconds(1600), none, none, 0.0},
      {"processDurMinimize", "shorter process piece", at(8), at(9), hours(3), none, at(8), at(10), none, none, 1.0},
      {"compareByProcessRate", "as processDurMinimize", at(8), at(10), none, none, at(8), at(9), none, none, -1.0},
      {"processDurMinimize", "1.4 s and 1.6 s long tie", at(8), at(8) + milliseconds(1400), none, none, at(8),
       at(8) + milliseconds(1600), none, none, 0.0},
      {"switchDurMinimize", "setup and cleanup together", at(8), at(9), minutes(10), minutes(5), at(8), at(9),
       minutes(20), none, 1.0},
      {"switchDurMinimize", "a missing piece costs nothing", at(8), at(9), none, none, at(8), at(9), none, minutes(1),
       1.0},
  };
  for (const Case& c : cases) {
    // All cases run through the same two expectations, so a failure needs this text to tell which
    // case it belongs to.
    SCOPED_TRACE(std::string(c.rule) + ": " + c.what);
    // Both candidates share one operation, so only the resource and the times can make a
    // difference.
    RankedOperation* op = operation("OP");
    const auto* a = candidate(op, first, c.firstBegin, c.firstEnd, c.firstSetup, c.firstCleanup);
    const auto* b = candidate(op, second, c.secondBegin, c.secondEnd, c.secondSetup, c.secondCleanup);
    // The answer is 1.0 when the first candidate ranks ahead, -1.0 when the second does and 0.0
    // for a tie.
    EXPECT_EQ(c.ascending, selectionRuleNamed(c.rule)->comp({a, b}));
    // Ties pass here as well, since -0.0 compares equal to 0.0.
    EXPECT_EQ(-c.ascending, selectionRuleNamed(c.rule, R"({"rule": "DESC"})")->comp({a, b}));
  }
}

TEST_F(ResourceSelectionRules, PlansRankByWhereTheyEndAndWhatTheyHold) {
  RankedOperation* op = operation("OP");
  const auto* onFirst = candidate(op, first, at(14), at(15));
  const auto* onSecond = candidate(op, second, at(14), at(15));
  // Without an operation, earliestAvailable looks at the resource's plan and not at the 14:00
  // begin given here.
  const auto* unowned = candidate(nullptr, first, at(14), at(15));

  // Empty plans: nothing ends, nothing is loaded.
  EXPECT_EQ(kSelectionLargest, valueOf(*selectionRuleNamed("earliestAvailable"), unowned));
  EXPECT_EQ(kSelectionLargest, valueOf(*selectionRuleNamed("earliestEndForAssignedSchedules"), onFirst));
  // Loads count as negative values, so the 0.0 of an empty plan is the best a resource can reach.
  EXPECT_EQ(0.0, valueOf(*selectionRuleNamed("loadBalance"), onFirst));

  // These calls must stay below the checks on empty plans, because the candidates above share the
  // same resources. R1 now holds 3 h and 0.5 h and ends at 12:30; R2 holds 1 h and ends at 10:00.
  plan(first, at(8), at(11));
  plan(first, at(12), at(12, 30));
  plan(second, at(9), at(10));
  // The value is the planned seconds with a minus sign: 3 h + 0.5 h = 12600 s gives -12600. The
  // idle hour from 11:00 to 12:00 is not counted.
  EXPECT_EQ(-3.5 * 3600, valueOf(*selectionRuleNamed("loadBalance"), onFirst));
  // R1 has -12600 and R2 has -3600, and the larger value wins.
  EXPECT_EQ(-1.0, selectionRuleNamed("loadBalance")->comp({onFirst, onSecond})) << "the less loaded resource wins";
  EXPECT_EQ(-1.0, selectionRuleNamed("earliestEndForAssignedSchedules")->comp({onFirst, onSecond})) << "R2's plan ends earlier";
  // Both begin at 14:00, so only the plan ends, 12:30 and 10:00, can separate them.
  EXPECT_EQ(-1.0, selectionRuleNamed("earliestAvailable")->comp({unowned, candidate(nullptr, second, at(14), at(15))}))
      << "without operation: by the plan's end";
  EXPECT_EQ(0.0, selectionRuleNamed("earliestAvailable")->comp({onFirst, onSecond}))
      << "with operation: by the candidate's own begin";
}

TEST_F(ResourceSelectionRules, FitsAreOneForTheFittingCandidate) {
  // dueDate: the work order's, or the top customer order's when earlier.
  RankedOperation* ordered = operation("ORDERED");
  // The rule object made next stays in use while the dates change, so it must read them anew for
  // each valuation.
  ordered->giveWorkOrder().dueDate = at(12);
  const auto dueDate = selectionRuleNamed("dueDate");
  EXPECT_EQ(1.0, valueOf(*dueDate, candidate(ordered, first, at(10), at(12)))) << "ending at the due date is on time";
  EXPECT_EQ(0.0, valueOf(*dueDate, candidate(ordered, first, at(10), at(12) + seconds(1))));
  // An end at 11:30 meets the work order's 12:00 but misses the customer order's 11:00.
  ordered->giveTopCustomerOrder().dueDate = at(11);
  EXPECT_EQ(0.0, valueOf(*dueDate, candidate(ordered, first, at(10), at(11, 30)))) << "the customer order is earlier";
  // With the customer order moved to 13:00, the work order's 12:00 is the limit again, and 12:30
  // is late.
  ordered->topCustomerOrder->dueDate = at(13);
  EXPECT_EQ(0.0, valueOf(*dueDate, candidate(ordered, first, at(10), at(12, 30)))) << "the work order is earlier";

  // resourceTagMinimize: the resource without the tag, or with no tags.
  const auto tagged = selectionRuleNamed("resourceTagMinimize", R"({"tag": "hot"})");
  RankedOperation* op = operation("OP");
  // R1 has no tags yet, and a resource without tags counts as fitting.
  EXPECT_EQ(1.0, valueOf(*tagged, candidate(op, first, at(8), at(9))));
  // One matching tag among several is enough to lose the fit.
  first->tags = {"cold", "hot"};
  EXPECT_EQ(0.0, valueOf(*tagged, candidate(op, first, at(8), at(9))));
  second->tags = {"cold"};
  // R1 carries "hot" and gets 0.0, R2 does not and gets 1.0, so the second candidate ranks ahead.
  EXPECT_EQ(-1.0, tagged->comp({candidate(op, first, at(8), at(9)), candidate(op, second, at(8), at(9))}));

  // lastScheduled: any resource of the combination, tools included.
  const auto last = selectionRuleNamed("lastScheduled");
  // The two empty braces are zero durations, needed only to reach the tools argument.
  EXPECT_EQ(0.0, valueOf(*last, candidate(op, first, at(8), at(9), {}, {}, {tool}))) << "no previous placement";
  // R9 is on no candidate. One shared resource is enough, so T1 alone gives the fit.
  op->giveLastPlacement().resourceIds = {"T1", "R9"};
  EXPECT_EQ(1.0, valueOf(*last, candidate(op, first, at(8), at(9), {}, {}, {tool}))) << "only the tool matches";
  EXPECT_EQ(0.0, valueOf(*last, candidate(op, first, at(8), at(9))));
  // Now the main resource matches and the tool no longer does, which is the reverse of the case
  // above.
  op->last->resourceIds = {"R2"};
  EXPECT_EQ(1.0, valueOf(*last, candidate(op, second, at(8), at(9), {}, {}, {tool})));

  // compareByGroup: the members a combination group places at once.
  RankedOperation* group = operation("GROUP");
  // The first two operations made in this test are ORDERED and OP. ORDERED is listed twice and the
  // expected value is 3.0, so entries are counted, not distinct operations.
  group->members = {operations[0], operations[1], operations[0]};  // never the group itself
  const auto byGroup = selectionRuleNamed("compareByGroup");
  EXPECT_EQ(3.0, valueOf(*byGroup, candidate(group, first, at(8), at(9))));
  EXPECT_EQ(0.0, valueOf(*byGroup, candidate(op, first, at(8), at(9))));
  EXPECT_EQ(0.0, valueOf(*byGroup, candidate(nullptr, first, at(8), at(9))));
}

TEST_F(ResourceSelectionRules, CandidatesMissingWhatARuleReadsRankLastOrNeutral) {
  RankedOperation* orphan = operation("ORPHAN");
  const auto* withoutOrder = candidate(orphan, first, at(8), at(9));
  // This is the same 0.0 that a late candidate gets, so under this rule a missing work order ranks
  // no better than a missed date.
  EXPECT_EQ(0.0, valueOf(*selectionRuleNamed("dueDate"), withoutOrder)) << "no work order, no due date to meet";
  EXPECT_EQ(0.0, valueOf(*selectionRuleNamed("dueDate"), candidate(nullptr, first, at(8), at(9))));

  // Equal begin and end leave out the process piece, so only the setup from 08:00 to 09:00
  // remains.
  const auto* setupOnly = candidate(orphan, first, at(9), at(9), hours(1));
  EXPECT_EQ(kLowest, valueOf(*selectionRuleNamed("compareByEndTime"), setupOnly));
  EXPECT_EQ(kLowest, valueOf(*selectionRuleNamed("processDurMinimize"), setupOnly));
  // The setup also ends at 09:00, like the other candidate's process piece. The loss shows that a
  // setup's end does not stand in for a process end.
  EXPECT_EQ(-1.0, selectionRuleNamed("compareByEndTime")->comp({setupOnly, withoutOrder}));
}

TEST_F(ResourceSelectionRules, TheTagFilterLeavesOperationsWithoutTheTagToTheNextRule) {
  RankedOperation* op = operation("OP");
  // R1 gets four hours of load and R2 stays empty, so the two rules disagree: the begin favours
  // R1, the load R2. The winner therefore shows which rule decided.
  plan(first, at(8), at(12));
  const auto* early = candidate(op, first, at(13), at(14));
  const auto* late = candidate(op, second, at(15), at(16));
  aps::CompareWithWeight<SelectionRule, aps::IScheduleComparator> ranking;
  // The order matters: earliestAvailable is asked first, and loadBalance decides only when the
  // first rule has no preference.
  ranking.strategies = {selectionRuleNamed("earliestAvailable", R"({"tags": ["rush"]})"), selectionRuleNamed("loadBalance")};
  // compare answers the winner's position in the list, so 1 means the late candidate. It is not
  // the sign that comp returns.
  EXPECT_EQ(1, ranking.compare({early, late})) << "untagged: the load decides";
  // The tag is added after the ranking and both candidates exist, so the filter has to look at the
  // operation when it compares.
  op->addTag("rush");
  EXPECT_EQ(0, ranking.compare({early, late})) << "tagged: the earlier begin decides";
}

TEST_F(ResourceSelectionRules, SettingsAreCheckedWhenTheRuleIsCreated) {
  struct Created {
    const char* name;
    const char* settings;
    const char* error;  // the parse error's text; "" when created
  };
  // The same key can be required, optional or refused, depending on the rule: "tag" is required by
  // resourceTagMinimize, may be null for compareByTransport and is unknown to loadBalance. Some
  // messages begin with a space, which counts because the whole text is compared.
  const Created cases[] = {
      {"resourceTagMinimize", R"({"tag": "hot", "rule": "DESC", "weight": 2})", ""},
      {"resourceTagMinimize", "{}", "tag not found"},
      {"loadBalance", R"({"tag": "hot"})", " unknown json key:[tag]"},
      {"sameProductFirst", R"({"searchRangeOnResource": "01:00:00", "rule": "DESC"})", ""},
      {"compareByTransport", R"({"tag": null})", ""},
      {"dueDateWithExtra", R"({"firstWeight": 2.5})", ""},
      {"sameOrderFirst", R"({"searchRangeOnResource": "01:00:00"})", " unknown json key:[searchRangeOnResource]"},
      {"highestPriority", R"({"tag": "x"})", " unknown json key:[tag]"},
  };
  for (const Created& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.settings);
    // The created rule is dropped at once, since only whether creation throws is of interest.
    const testsupport::Thrown thrown = testsupport::thrownBy([&] { selectionRuleNamed(c.name, c.settings); });
    // An empty error text means the rule must be created, and the checks on the exception are
    // skipped.
    if (!*c.error) {
      EXPECT_FALSE(thrown.thrown) << thrown.what;
      continue;
    }
    // The pointer is null both when nothing was thrown and when the type is a different one.
    // ASSERT then ends the test, so later cases do not run.
    ASSERT_NE(nullptr, thrown.as<objweave::ParseErrorException>()) << thrown.type << ": " << thrown.what;
    EXPECT_EQ(c.error, thrown.what);
  }
}

}  // namespace
