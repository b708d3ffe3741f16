// The resource-selection rules that look beyond the candidate's own times,
// created by their registered names: the planned neighbours on the
// candidate's resource (sale order, product, staffing of the day), the
// routing neighbours (line, transport gaps), the lead members of a
// combination group, and the due-date rule that compares two candidates
// itself. Candidates and neighbours that lack what a rule reads give the
// rule's neutral value.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include "RankedOperation.h"
#include "RoutingFake.h"
#include "fakes/PlacedPiece.h"
#include "fakes/StubOperation.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/CleanupSchedule.h"
#include "kernel/obj/CombinationOperation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/SetupSchedule.h"
#include "kernel/obj/Solution.h"
#include "kernel/strategy/ResourceCompareStrategy.h"
#include "kernel/strategy/ScheduleComparator.h"
#include "objweave/Binder.h"
#include "testsupport/Times.h"

namespace {

using algorithmtest::RankedOperation;
using aps::RegistersKey;
using testfakes::RoutedOperation;
using testsupport::at;
using testsupport::onDay;
using namespace testsupport::timenames;
typedef aps::ResourceCompareStrategy NeighbourRule;
typedef boost::shared_ptr<aps::CandidateResourceImpl> Record;

boost::shared_ptr<NeighbourRule> neighbourRuleNamed(const std::string& name, const std::string& settings = "{}") {
  return aps::RegistersManager::createObj<boost::shared_ptr<NeighbourRule>>(RegistersKey::RESOURCE_COMPARE,
                                                                   R"({")" + name + R"(": )" + settings + "}");
}

double valueOf(const std::string& name, const aps::OperationSchedule* candidate, const std::string& settings = "{}") {
  return neighbourRuleNamed(name, settings)->getValue({candidate});
}

Record recordWith(int priority = 0, int establishment = 0) {
  auto record = boost::make_shared<aps::CandidateResourceImpl>();
  record->priority = priority;
  record->establishment = establishment;
  return record;
}

// A group member: a piece of the operation named by its parent, of a
// quantity.
class MemberOperation : public RoutedOperation {
 public:
  MemberOperation(const std::string& id, double quantity) : RoutedOperation(id), quantity(quantity) {}
  double getQuantity() const override { return quantity; }
  double quantity;
};

// A combination group as the resource rules see it: members with the
// candidates the group chose for each.
class GroupStandIn : public fakes::StubOperation {
 public:
  using StubOperation::StubOperation;
  std::vector<GroupMember> members;
  std::vector<GroupMember> getGroupMembersWithCandidates() const override { return members; }
};

// A routing step that was split; each piece reports its own gap.
class SplitStep : public RoutedOperation {
 public:
  using RoutedOperation::RoutedOperation;
  std::vector<boost::shared_ptr<aps::Operation>> pieces;
  const std::vector<boost::shared_ptr<aps::Operation>>& getSplittedOperations() const override { return pieces; }
};

// An operation with a work order and previous routing steps, for the rule
// that reads both.
class OrderedStep : public RankedOperation {
 public:
  using RankedOperation::RankedOperation;
  boost::shared_ptr<std::vector<aps::Operation*>> prevs;
  const boost::shared_ptr<std::vector<aps::Operation*>>& getPrev4Routing() const override { return prevs; }
};

// Resources on a long calendar, work entered into their plans and
// candidates placed on them (not entered).
class ResourceNeighbourRules : public testing::Test {
 protected:
  boost::shared_ptr<aps::Resource> resource(const std::string& id, const std::string& line = "") {
    auto made = boost::make_shared<aps::Resource>(false);
    made->resourceId = id;
    made->line = line;
    made->subTaskTypes = {TypeWord(aps::ScheduleTypeEnum::processSchedule),
                          TypeWord(aps::ScheduleTypeEnum::setupSchedule),
                          TypeWord(aps::ScheduleTypeEnum::cleanupSchedule)};
    made->availableTimes = aps::Schedule::Block(onDay(0, 0), onDay(30, 0), 1);
    made->init(true);
    resources.push_back(made);
    return made;
  }

  // An operation whose work order has sale order `code` and makes product
  // `code`; "-" leaves it without work order.
  RankedOperation* ordered(const std::string& code) {
    operations.push_back(RankedOperation::make("OP" + std::to_string(operations.size())));
    if (code != "-") {
      aps::WorkOrder& order = operations.back()->giveWorkOrder();
      order.saleOrderCode = code;
      order.product->productId = code;
    }
    return operations.back().get();
  }

  // A piece of `op` over [begin, end) entered into the resource's plan, its
  // placement's main candidate with `record`.
  template <class Piece = aps::ProcessSchedule>
  void enter(const boost::shared_ptr<aps::Resource>& on, aps::Operation* op, ptime begin, ptime end,
             Record record = recordWith()) {
    const fakes::PlacedPiece placed = fakes::placePiece<Piece>(op, begin, end, fakes::candidateOn(on, record));
    ASSERT_TRUE(on->getCurentSolution()->addSchedule(placed.get(), true));
    entered.push_back(placed);
  }

  // A placement of `op` with its process piece over [begin, end).
  aps::OperationSchedule* candidate(aps::Operation* op, const boost::shared_ptr<aps::Resource>& on, ptime begin,
                                    ptime end, Record record = recordWith()) {
    auto placement = boost::make_shared<aps::OperationSchedule>(
        op, boost::make_shared<aps::CandidateResources>(fakes::candidateOn(on, record),
                                                        std::vector<boost::shared_ptr<aps::CandidateResource>>{}));
    auto piece = boost::make_shared<aps::ProcessSchedule>(end - begin);
    piece->setTimeBlock(aps::Schedule::Block(begin, end, 1));
    placement->processSchedule(piece.get());
    candidates.push_back(placement);
    return placement.get();
  }

  typedef objweave::EnumHelper<aps::ScheduleTypeEnum> TypeWord;

  std::vector<boost::shared_ptr<aps::Resource>> resources;
  std::vector<boost::shared_ptr<RankedOperation>> operations;
  std::vector<boost::shared_ptr<aps::OperationSchedule>> candidates;
  // Declared last: plans refer to their pieces, which go first.
  std::vector<fakes::PlacedPiece> entered;
};

TEST_F(ResourceNeighbourRules, SameOrderAndSameProductLookAtTheEntriesAroundThePosition) {
  struct Case {
    const char* what;
    std::vector<std::string> plan;  // work of [8, 9), [10, 11), [12, 13); "-": no work order
    ptime begin, end;               // the candidate, of order and product "K"
    double sameOrder, sameProduct;
  };
  const Case cases[] = {
      {"empty plan", {}, at(10), at(11), 2.0, 0.0},
      {"between two of its own", {"K", "X", "K"}, at(10), at(11), 2.0, 2.0},
      {"others on both sides", {"X", "K", "Y"}, at(10), at(11), 0.0, 0.0},
      {"the entry at the position is passed over", {"K", "X", "K"}, at(9), at(10), 2.0, 2.0},
      {"at the plan's end: only before", {"X", "X", "K"}, at(14), at(15), 2.0, 1.0},
      {"at the plan's start: the after is the second entry", {"X", "K", "X"}, at(6), at(7), 2.0, 1.0},
      {"no entry after the one at the position", {"X", "X", "X"}, at(11), at(12), 1.0, 0.0},
      {"neighbours without work order", {"-", "X", "-"}, at(10), at(11), 2.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto machine = resource("M" + std::to_string(resources.size()));
    for (std::size_t i = 0; i < c.plan.size(); ++i) {
      enter(machine, ordered(c.plan[i]), at(8 + 2 * static_cast<int>(i)), at(9 + 2 * static_cast<int>(i)));
    }
    const aps::OperationSchedule* placed = candidate(ordered("K"), machine, c.begin, c.end);
    EXPECT_EQ(c.sameOrder, valueOf("sameOrderFirst", placed));
    EXPECT_EQ(c.sameProduct, valueOf("sameProductFirst", placed));
  }

  // A candidate without work order or product: the neutral values.
  const auto machine = resource("M");
  enter(machine, ordered("X"), at(8), at(9));
  const aps::OperationSchedule* orphan = candidate(ordered("-"), machine, at(10), at(11));
  EXPECT_EQ(2.0, valueOf("sameOrderFirst", orphan));
  EXPECT_EQ(0.0, valueOf("sameProductFirst", orphan));
  EXPECT_EQ(0.0, valueOf("sameProductFirst", orphan, R"({"searchRangeOnResource": "10:00:00"})"));
}

TEST_F(ResourceNeighbourRules, SameProductWithinARangeCountsEachOperationOnce) {
  const auto machine = resource("M");
  // K1 in three entries ending at 9, 10 and 11; X from 11 to 12; K2 from 20.
  RankedOperation* k1 = ordered("K");
  enter<aps::SetupSchedule>(machine, k1, at(8), at(9));
  enter(machine, k1, at(9), at(10));
  enter<aps::CleanupSchedule>(machine, k1, at(10), at(11));
  enter(machine, ordered("X"), at(11), at(12));
  enter(machine, ordered("K"), at(20), at(21));
  const aps::OperationSchedule* placed = candidate(ordered("K"), machine, at(12), at(13));
  struct Case {
    const char* range;
    double value;
  };
  const Case cases[] = {
      {"00:00:00", 0.0},  // only X ends at or after 12
      {"01:00:00", 1.0},  // K1's cleanup ends at 11
      {"03:00:00", 1.0},  // all three of K1's entries: still one operation
      {"08:00:00", 2.0},  // K2 begins by 21
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    EXPECT_EQ(c.value, valueOf("sameProductFirst", placed, std::string(R"({"searchRangeOnResource": ")") + c.range +
                                                              R"("})"));
  }
  EXPECT_EQ(0.0, valueOf("sameProductFirst", placed, R"({"searchRangeOnResource": null})"))
      << "null: the neighbour rule, X before and nothing after";
}

TEST_F(ResourceNeighbourRules, EstablishmentBalanceComparesWithTheAverageOfTheDaySoFar) {
  struct Entry {
    ptime begin, end;
    int establishment;
  };
  struct Case {
    const char* what;
    std::vector<Entry> plan;
    int own;  // the candidate's, placed from 14:00
    double value;
  };
  const Case cases[] = {
      {"no work earlier that day", {}, 5, 0.0},
      {"no work earlier, own establishment 0", {}, 0, -3.0},
      {"3 and 4 average to 3", {{at(8), at(9), 3}, {at(9), at(10), 4}}, 3, 0.0},
      {"4 against the average 3", {{at(8), at(9), 3}, {at(9), at(10), 4}}, 4, -3.0},
      {"4 % off", {{at(8), at(9), 100}}, 104, 0.0},
      {"5 % off", {{at(8), at(9), 100}}, 95, -1.0},
      {"10 % off", {{at(8), at(9), 100}}, 110, -2.0},
      {"15 % off", {{at(8), at(9), 100}}, 115, -3.0},
      {"an average of 0", {{at(8), at(9), 0}}, 0, -3.0},
      {"only work ending from midnight to the begin counts",
       {{onDay(0, 20), onDay(0, 22), 50},
        {onDay(0, 23), at(0), 20},
        {at(0), at(1), 20},
        {at(13), at(14), 30},
        {at(14), at(15), 90}},
       20,
       0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto machine = resource("M" + std::to_string(resources.size()));
    for (const Entry& e : c.plan) enter(machine, ordered("X"), e.begin, e.end, recordWith(0, e.establishment));
    EXPECT_EQ(c.value, valueOf("establishmentBalance", candidate(ordered("K"), machine, at(14), at(15),
                                                                  recordWith(0, c.own))));
  }
}

TEST_F(ResourceNeighbourRules, SameLineCountsTheSidesWithARoutingNeighbourOnTheLine) {
  const auto onLine = resource("R1", "L1");
  const auto elsewhere = resource("R2", "L2");
  std::vector<boost::shared_ptr<RoutedOperation>> steps;
  // A routing neighbour placed on a line; "" leaves it unplaced.
  auto step = [&](const std::string& line) -> aps::Operation* {
    steps.push_back(boost::make_shared<RoutedOperation>("S" + std::to_string(steps.size())));
    if (!line.empty()) {
      steps.back()->schedule = boost::make_shared<aps::OperationSchedule>(
          steps.back().get(), boost::make_shared<aps::CandidateResources>(
                                  fakes::candidateOn(line == "L1" ? onLine : elsewhere),
                                  std::vector<boost::shared_ptr<aps::CandidateResource>>{}));
    }
    return steps.back().get();
  };
  struct Case {
    const char* what;
    std::vector<std::string> before, after;  // lines of the neighbours
    bool withLists;
    double value;
  };
  const Case cases[] = {
      {"no routing lists", {}, {}, false, 0.0},
      {"no neighbours", {}, {}, true, 0.0},
      {"after only", {"L2"}, {"L1"}, true, 1.0},
      {"before only", {"L1"}, {"L2"}, true, 1.0},
      {"both sides", {"L2", "L1"}, {"L1"}, true, 2.0},
      {"an unplaced neighbour is passed over", {""}, {"", "L1"}, true, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RoutedOperation op("OP");
    if (c.withLists) {
      op.prevs = testfakes::listOf({});
      op.nexts = testfakes::listOf({});
      for (const std::string& line : c.before) op.prevs->push_back(step(line));
      for (const std::string& line : c.after) op.nexts->push_back(step(line));
    }
    EXPECT_EQ(c.value, valueOf("sameLineFirst", candidate(&op, onLine, at(8), at(9))));
  }
}

TEST_F(ResourceNeighbourRules, TransportAddsTheGapsAfterThePreviousSteps) {
  const auto machine = resource("R1");
  RoutedOperation first("A");
  first.gap = minutes(1);
  RoutedOperation second("B");
  second.gap = minutes(2);
  RoutedOperation op("OP");
  const aps::OperationSchedule* placed = candidate(&op, machine, at(8), at(9));
  EXPECT_EQ(0.0, valueOf("compareByTransport", placed)) << "no previous routing list";
  op.prevs = testfakes::listOf({&first, &second});
  EXPECT_EQ(-180.0, valueOf("compareByTransport", placed));
  EXPECT_EQ(0.0, valueOf("compareByTransport", placed, R"({"tag": "far"})")) << "without the tag";
  op.addTag("far");
  EXPECT_EQ(-180.0, valueOf("compareByTransport", placed, R"({"tag": "far"})"));

  // A piece of a combination run follows the pieces of the run's previous
  // steps; its own previous steps only need to be listed.
  SplitStep step("S");
  step.gap = hours(1);
  for (int seconds : {30, 45}) {
    auto piece = boost::make_shared<RoutedOperation>("S-" + std::to_string(seconds));
    piece->gap = boost::posix_time::seconds(seconds);
    step.pieces.push_back(piece);
  }
  auto run = boost::make_shared<kernel::CombinationOperation>();
  run->setPrev4Routings(testfakes::listOf({&step}));
  op.parent = run;
  EXPECT_EQ(-75.0, valueOf("compareByTransport", placed));
  run->setPrev4Routings(nullptr);
  EXPECT_EQ(0.0, valueOf("compareByTransport", placed)) << "the run without previous steps";
}

TEST_F(ResourceNeighbourRules, GroupsAreValuedByTheirGhAndMbMembers) {
  const auto machine = resource("R1");
  // A member cut from the operation `parentId`, taking 60 s a piece on its
  // record of `priority`; an empty id leaves it without parent.
  auto member = [&](const std::string& parentId, double quantity, int priority) {
    auto made = boost::make_shared<MemberOperation>(parentId + "-1", quantity);
    if (!parentId.empty()) made->parent = boost::make_shared<fakes::StubOperation>(parentId);
    Record record = recordWith(priority);
    auto perPiece = boost::make_shared<aps::CandidateResourceImpl::DurationCalInfo::Effective>();
    perPiece->dur = seconds(60);
    perPiece->quantity = 1;
    record->processDuration.taskDurationEffective = *perPiece;
    return aps::Operation::GroupMember{
        made, boost::make_shared<aps::CandidateResources>(
                  fakes::candidateOn(machine, record), std::vector<boost::shared_ptr<aps::CandidateResource>>{})};
  };
  struct Case {
    const char* what;
    std::vector<aps::Operation::GroupMember> members;
    double priority, gap;  // the candidate's own record has priority 5
  };
  const Case cases[] = {
      {"not a group", {}, 5.0, 0.0},
      {"#GH and #MB: the #GH member's priority; #MB 2 min longer",
       {member("WO1#MB", 12, 9), member("WO1#GH", 10, 7)}, 7.0, -120.0},
      {"#MB shorter than #GH", {member("WO1#GH", 10, 7), member("WO1#MB", 8, 9)}, 7.0, 0.0},
      {"the last #GH member counts", {member("WO1#GH", 20, 3), member("WO2#GH", 10, 7), member("WO1#MB", 12, 9)},
       7.0, -120.0},
      {"#MB only", {member("WO1#MB", 12, 9), member("WO1", 1, 1)}, 9.0, 0.0},
      {"neither, or without parent", {member("WO1#gh", 1, 1), member("", 1, 2)}, 5.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GroupStandIn group("GROUP");
    group.members = c.members;
    const aps::OperationSchedule* placed = candidate(&group, machine, at(8), at(9), recordWith(5));
    EXPECT_EQ(c.priority, valueOf("highestPriority", placed));
    EXPECT_EQ(c.gap, valueOf("compareByGroupGapDur", placed));
  }

  // A "#MB" member for which the group chose no candidates.
  auto bare = boost::make_shared<MemberOperation>("MB-1", 12);
  bare->parent = boost::make_shared<fakes::StubOperation>("WO1#MB");
  GroupStandIn group("GROUP");
  group.members = {member("WO1#GH", 10, 7), {bare, nullptr}};
  EXPECT_EQ(0.0, valueOf("compareByGroupGapDur", candidate(&group, machine, at(8), at(9))));
}

TEST_F(ResourceNeighbourRules, DueDateWithExtraRanksLateWorkFirstThenWeighsBeginAgainstLine) {
  const auto onLine = resource("R1", "L1");
  const auto elsewhere = resource("R2", "L2");
  RoutedOperation before("PREV");
  before.schedule = boost::make_shared<aps::OperationSchedule>(
      &before, boost::make_shared<aps::CandidateResources>(fakes::candidateOn(onLine),
                                                           std::vector<boost::shared_ptr<aps::CandidateResource>>{}));
  OrderedStep op("OP");
  op.giveWorkOrder();
  op.prevs = testfakes::listOf({&before});
  // The first on the previous step's line, later; the second elsewhere, earlier.
  const auto* first = candidate(&op, onLine, at(10), at(12));
  const auto* second = candidate(&op, elsewhere, at(9), at(10));
  struct Case {
    const char* what;
    ptime due;
    const char* settings;
    double result;
  };
  const Case cases[] = {
      {"only the first is late: it ranks first", at(11), "{}", 1.0},
      {"the same under DESC: the late one is second there", at(11), R"({"rule": "DESC"})", -1.0},
      {"both on time: -1 for the begin, 3 x +1 for the line", at(12), "{}", 2.0},
      {"both on time, weight 1", at(12), R"({"firstWeight": 1.0})", 0.0},
      {"both late: 3 x -1 for the begin, +1 for the line", at(9), "{}", -2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    op.workOrder->dueDate = c.due;
    const auto rule = neighbourRuleNamed("dueDateWithExtra", c.settings);
    EXPECT_EQ(c.result, rule->comp({first, second}));
    EXPECT_EQ(0.0, rule->getValue({first}));
  }
  OrderedStep orphan("ORPHAN");
  EXPECT_EQ(0.0, neighbourRuleNamed("dueDateWithExtra")->comp({candidate(&orphan, onLine, at(10), at(12)), second}))
      << "an operation without work order";
}

}  // namespace
