// The default operation selection: sorting by the configured comparators
// (ties by key, stable), keeping work orders together, popping in routing
// order forwards and backwards, the cache taking precedence, best match among
// equally ranked operations, merging comparator lists, the plan-unit table
// every sort shows its comparators, and binding it as the scheduling
// parameter's "sortStrategyForOperation".
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fakes/RecordingAssignStrategy.h"
#include "fakes/StubOperation.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/strategy/BestMatchWithPrevStrategy.h"
#include "kernel/strategy/CacheForOperationSelection.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "kernel/strategy/OperationCompareParameter.h"
#include "kernel/strategy/ResourceCompareStrategy.h"
#include "kernel/strategy/ScheduleComparator.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/Times.h"

namespace {

using aps::DefaultOperationSelectStrategy;
using aps::DirectionEnum;
using aps::Operation;

// An operation with the answers selection asks: routing neighbours, whether
// it is fully placed, its work order, and a rank the comparators read.
class SelectableOperation : public fakes::StubOperation {
 public:
  // Both numbers default to 0, so operations made without them tie under ByRank and BySize. In the
  // initialiser list the name outside the brackets is the member and the one inside is the
  // parameter.
  explicit SelectableOperation(const std::string& id, int rank = 0, int size = 0)
      : StubOperation(id), rank(rank), size(size) {}

  // Links both ends in one call, so the forward and the backward check see the same edge. The
  // vectors are created on first use, which leaves an operation without neighbours on that side
  // answering with a null pointer, not with an empty list.
  void after(SelectableOperation* prev) {
    if (!prevs) prevs = boost::make_shared<std::vector<Operation*>>();
    prevs->push_back(prev);
    if (!prev->nexts) prev->nexts = boost::make_shared<std::vector<Operation*>>();
    prev->nexts->push_back(this);
  }

  int rank;
  int size;
  // The answer isAllAssigned gives. Nothing here changes it when an operation is popped, so a test
  // that needs a placed neighbour has to set it by hand.
  bool placed = false;
  boost::shared_ptr<aps::WorkOrder> workOrder;
  // Plain pointers that own nothing: the fixture's owned list keeps the neighbours alive.
  boost::shared_ptr<std::vector<Operation*>> prevs;
  boost::shared_ptr<std::vector<Operation*>> nexts;

  const boost::shared_ptr<std::vector<Operation*>>& getPrev4Routing() const override { return prevs; }
  const boost::shared_ptr<std::vector<Operation*>>& getNext4Routing() const override { return nexts; }
  bool isAllAssigned() const override { return placed; }
  boost::shared_ptr<aps::WorkOrder> getWorkOrder() const override { return workOrder; }
};

// Casting to a reference makes an operation of another kind throw std::bad_cast instead of
// yielding a null pointer. The argument itself must not be null.
const SelectableOperation& as(const Operation* op) { return dynamic_cast<const SelectableOperation&>(*op); }

// A resource comparator without a preference.
class NoPreference : public aps::ResourceCompareStrategy {
 public:
  // The same value for whatever is compared. It serves as a list entry that is no best-match
  // strategy, which a search for one has to step over.
  double getCompareValue(const CompareParameter&) const override { return 0.0; }
};

// Orders by rank.
class ByRank : public aps::CompareStrategy<aps::OperationCompareParameter> {
 public:
  // Compares in ascending order only; the order field is not looked at here. Equal ranks answer
  // false both ways round, which is how a tie reaches the next comparator.
  bool natureLess(const aps::OperationCompareParameter& p) const override {
    return as(p.first).rank < as(p.second).rank;
  }
};

// Orders by size.
class BySize : public aps::CompareStrategy<aps::OperationCompareParameter> {
 public:
  bool natureLess(const aps::OperationCompareParameter& p) const override {
    return as(p.first).size < as(p.second).size;
  }
};

// Prefers the operation whose id ends in "*".
class PrefersStar : public aps::BestMatchWithPrevStrategy {
 public:
  // The answer is 0 for the first, 1 for the second and 2 for no preference, so "b*" against "a"
  // gives 0 and two starred ids give 2. Ids must not be empty, as back() needs a character. The
  // using-declaration below keeps the base class's other compare overloads visible, which this
  // override would hide.
  int compare(const Operation* first, const Operation* second) const override {
    const bool a = first->getId().back() == '*';
    const bool b = second->getId().back() == '*';
    return a && !b ? 0 : b && !a ? 1 : 2;
  }
  using aps::BestMatchWithPrevStrategy::compare;
};

// Each call makes a new object, so two comparators of one class can carry different orders, and
// tests can tell them apart by pointer.
template <class C>
boost::shared_ptr<DefaultOperationSelectStrategy::Comparator> comparator(aps::CompareOrderEnum::Type order) {
  auto c = boost::make_shared<C>();
  c->order = order;
  return c;
}

class OperationSelectionTest : public testing::Test {
 protected:
  // Runs after the members below are built, so direction already points to a value. The strategy
  // is initialised only here; tests that change the direction later write through this shared
  // pointer.
  OperationSelectionTest() { strategy.init(direction); }

  // The returned pointer stays valid while the fixture lives, even when owned grows, because the
  // vector moves the shared pointers and not the operations.
  SelectableOperation* op(const std::string& id, int rank = 0, int size = 0) {
    owned.push_back(boost::make_shared<SelectableOperation>(id, rank, size));
    return owned.back().get();
  }

  std::vector<std::string> ids(const std::list<Operation*>& list) const {
    std::vector<std::string> out;
    for (const Operation* o : list) out.push_back(o->getId());
    return out;
  }

  // Takes the list by value, so the caller's order is untouched. The sort works on this local copy
  // through the parameter, and the result is read back from the copy.
  std::vector<std::string> sorted(std::list<Operation*> list) {
    aps::OperationSortParameter parameter(list, planUnits);
    strategy.sort(parameter);
    return ids(list);
  }

  boost::shared_ptr<DirectionEnum::Type> direction = boost::make_shared<DirectionEnum::Type>(DirectionEnum::Positive);
  DefaultOperationSelectStrategy strategy;
  std::list<aps::PlanUnit*> planUnits;
  // Filled in the order op() is called. The work-order test relies on that when it picks
  // operations by position.
  std::vector<boost::shared_ptr<SelectableOperation>> owned;
};

TEST_F(OperationSelectionTest, SortsByTheFirstComparatorThatSeparatesThenByKeyWhateverTheInputOrder) {
  Operation* a = op("a", 2, 1);
  Operation* b = op("b", 1, 2);
  Operation* c = op("c", 1, 1);
  Operation* d = op("d", 2, 1);
  using Order = aps::CompareOrderEnum;
  struct Case {
    const char* name;
    std::vector<boost::shared_ptr<DefaultOperationSelectStrategy::Comparator>> comparators;
    std::vector<std::string> expected;
  };
  // The ranks are b and c 1, a and d 2; the sizes are a, c and d 1, b 2. Ascending rank gives b,
  // c, a, d. Descending rank swaps the two pairs, but inside a pair the key still ascends: a, d,
  // b, c. Size before rank puts c first, then a and d by key, and b last.
  const std::vector<Case> cases = {
      {"no comparator keeps the list", {}, {"d", "b", "a", "c"}},
      {"rank ascending, ties by key", {comparator<ByRank>(Order::ASC)}, {"b", "c", "a", "d"}},
      {"rank descending", {comparator<ByRank>(Order::DESC)}, {"a", "d", "b", "c"}},
      {"rank, then size descending",
       {comparator<ByRank>(Order::ASC), comparator<BySize>(Order::DESC)},
       {"b", "c", "a", "d"}},
      {"size, then rank", {comparator<BySize>(Order::ASC), comparator<ByRank>(Order::ASC)}, {"c", "a", "d", "b"}},
  };
  for (const Case& c_ : cases) {
    SCOPED_TRACE(c_.name);
    strategy.strategies = c_.comparators;
    EXPECT_EQ(sorted({d, b, a, c}), c_.expected);
    // A second input order must give the same result, which shows that ties fall back to the key
    // and not to the position. Without comparators the input order is the result, so that case
    // cannot be repeated.
    if (!c_.comparators.empty()) {
      EXPECT_EQ(sorted({c, a, b, d}), c_.expected);
    }
  }
}

// A group is placed by the first operation of its work order's first plan unit, not by the lowest
// rank among its members. x2 has rank 0, yet X comes last because x1 has rank 5.
TEST_F(OperationSelectionTest, InWorkOrderKeepsEachWorkOrderTogetherInTheOrderOfItsFirstOperation) {
  strategy.inWorkOrder = true;
  strategy.strategies = {comparator<ByRank>(aps::CompareOrderEnum::ASC)};
  // Work order X's first plan unit starts with x1 (rank 5), Y's with y1
  // (rank 1); z has no work order and stands for itself.
  auto x = boost::make_shared<aps::WorkOrder>();
  auto y = boost::make_shared<aps::WorkOrder>();
  SelectableOperation* x1 = op("x1", 5);
  SelectableOperation* x2 = op("x2", 0);
  SelectableOperation* y1 = op("y1", 1);
  SelectableOperation* y2 = op("y2", 9);
  SelectableOperation* z = op("z", 3);
  for (auto* o : {x1, x2}) o->workOrder = x;
  for (auto* o : {y1, y2}) o->workOrder = y;
  // owned[0] is x1 and owned[2] is y1, by the order of the op() calls above. The owning pointers
  // are taken from there because the plan unit lists its operations by shared pointer.
  for (const auto& order : {std::make_pair(x, owned[0]), std::make_pair(y, owned[2])}) {
    auto unit = boost::make_shared<aps::PlanUnit>();
    unit->operations.push_back(order.second);
    order.first->planUnits.push_back(unit);
  }
  // The groups rank Y 1, z 3, X 5. Inside a group the input order stays: y2 was listed before y1
  // and remains so, although its rank is 9 against 1.
  EXPECT_EQ(sorted({x2, y2, z, x1, y1}), (std::vector<std::string>{"y2", "y1", "z", "x2", "x1"}));

  // Without comparators the groups still stay together.
  strategy.strategies.clear();
  const std::vector<std::string> grouped = sorted({x2, y2, x1, y1});
  // Which group leads is left open when nothing ranks them. Inside each group the input order
  // still holds.
  const std::vector<std::vector<std::string>> either = {{"x2", "x1", "y2", "y1"}, {"y2", "y1", "x2", "x1"}};
  EXPECT_TRUE(grouped == either[0] || grouped == either[1]);
  // The operations own their work orders, which list them back: break the
  // loop so the fixture frees them.
  x->planUnits.clear();
  y->planUnits.clear();
}

// Readiness depends on the neighbour being placed, not on its being in the list. In the second
// case first is absent from the list but not placed, so second is still passed over and free is
// taken.
TEST_F(OperationSelectionTest, PopsTheFirstOperationWhoseRoutingNeighboursArePlaced) {
  SelectableOperation* first = op("first");
  SelectableOperation* second = op("second");
  SelectableOperation* free = op("free");
  second->after(first);
  struct Case {
    const char* name;
    DirectionEnum::Type direction;
    bool checkNeighbor;
    bool firstPlaced;
    bool secondPlaced;
    std::vector<Operation*> list;
    const char* popped;
  };
  // In the first case second is skipped because first is not placed, and first has no predecessor,
  // so it is popped although it stands behind. Backwards the roles swap: first waits for second,
  // which has no successor.
  const std::vector<Case> cases = {
      {"forwards: a predecessor not placed holds its successor back", DirectionEnum::Positive, true, false, false,
       {second, first, free}, "first"},
      {"forwards: the next ready operation", DirectionEnum::Positive, true, false, false, {second, free}, "free"},
      {"forwards: the predecessor is placed", DirectionEnum::Positive, true, true, false, {second, first, free},
       "second"},
      {"forwards without the check", DirectionEnum::Positive, false, false, false, {second, first, free}, "second"},
      {"backwards: a successor not placed holds its predecessor back", DirectionEnum::Reverse, true, false, false,
       {first, second, free}, "second"},
      {"backwards: the successor is placed", DirectionEnum::Reverse, true, false, true, {first, second, free},
       "first"},
      {"backwards without the check", DirectionEnum::Reverse, false, false, false, {first, second, free}, "first"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    *direction = c.direction;
    strategy.checkNeighbor = c.checkNeighbor;
    first->placed = c.firstPlaced;
    second->placed = c.secondPlaced;
    // Popping shortens the list, so each case works on its own copy and the size check can compare
    // with the untouched original.
    std::list<Operation*> list(c.list.begin(), c.list.end());
    Operation* popped = strategy.popOperation(list);
    ASSERT_TRUE(popped);
    EXPECT_EQ(popped->getId(), c.popped);
    EXPECT_EQ(list.size(), c.list.size() - 1);
    EXPECT_EQ(std::count(list.begin(), list.end(), popped), 0);
  }
}

TEST_F(OperationSelectionTest, NothingReadyPopsNothingAndTheCacheComesFirst) {
  SelectableOperation* first = op("first");
  SelectableOperation* second = op("second");
  second->after(first);
  std::list<Operation*> list{second};
  // The only entry waits for first, which is not placed. The result is null and the blocked entry
  // must stay listed for a later attempt.
  EXPECT_EQ(strategy.pop(list), nullptr);
  EXPECT_EQ(ids(list), std::vector<std::string>{"second"});

  strategy.cache = boost::make_shared<aps::CacheForOperationSelection>();
  SelectableOperation* parked = op("parked");
  strategy.cache->cacheOperation("R1", testsupport::at(10), parked);
  // The list still holds second, but it is blocked. No notify has been made for the parked entry,
  // so it is the last resort here and not a preferred choice.
  EXPECT_EQ(strategy.pop(list), parked) << "a parked operation is taken when nothing else is ready";
  list.push_back(first);
  SelectableOperation* released = op("released");
  // Cached for time 9 and notified with the same key and time, which releases it. From then on it
  // goes ahead of first, which is ready in the list.
  strategy.cache->cacheOperation("R1", testsupport::at(9), released);
  strategy.cache->notify("R1", testsupport::at(9));
  EXPECT_EQ(strategy.pop(list), released) << "a released operation comes before the list";
  // The released operation was handed out once and must not come back, so the turn passes to the
  // list.
  EXPECT_EQ(strategy.pop(list), first);
}

TEST_F(OperationSelectionTest, BestMatchChoosesOnlyAmongOperationsRankedEqual) {
  strategy.strategies = {comparator<ByRank>(aps::CompareOrderEnum::ASC)};
  strategy.bestMatch = boost::make_shared<PrefersStar>();
  SelectableOperation* a = op("a", 1);
  SelectableOperation* b = op("b*", 1);
  SelectableOperation* c = op("c*", 2);
  // Already in rank order, because popOperation is called here without a sort before it.
  std::list<Operation*> list{a, b, c};
  // a and b* share rank 1, so the star decides and b* is taken from behind a. In the second call a
  // is alone at rank 1, and c* with rank 2 is not considered.
  EXPECT_EQ(strategy.popOperation(list), b);
  EXPECT_EQ(strategy.popOperation(list), a) << "c* ranks lower, however well it matches";
}

TEST_F(OperationSelectionTest, MergePutsTheOtherComparatorsFirst) {
  auto a = comparator<ByRank>(aps::CompareOrderEnum::ASC);
  auto b = comparator<BySize>(aps::CompareOrderEnum::ASC);
  DefaultOperationSelectStrategy other;
  other.strategies = {a};
  strategy.strategies = {b};
  // As the first comparator that separates two operations decides, the merged ones now rule and
  // the strategy's own only break their ties.
  strategy.merge(other);
  EXPECT_EQ(strategy.strategies, (std::vector<boost::shared_ptr<DefaultOperationSelectStrategy::Comparator>>{a, b}));
}

TEST_F(OperationSelectionTest, SettingTheSortStrategyLeavesExactlyThatOne) {
  auto a = comparator<ByRank>(aps::CompareOrderEnum::ASC);
  auto b = comparator<BySize>(aps::CompareOrderEnum::ASC);
  auto c = comparator<BySize>(aps::CompareOrderEnum::DESC);
  strategy.strategies = {a, b};
  strategy.setOpertionSortStrategy(c);
  EXPECT_EQ(strategy.strategies, (std::vector<boost::shared_ptr<DefaultOperationSelectStrategy::Comparator>>{c}));
  // A count of one means the local pointer is the last holder, so the strategy dropped its copy
  // and did not merely put the new comparator in front.
  EXPECT_EQ(1, a.use_count()) << "the ones it held are released";
}

TEST_F(OperationSelectionTest, ATaggedOperationHasItsSuccessorsMovedInFrontOfIt) {
  strategy.groupTag = "together";
  strategy.strategies = {comparator<ByRank>(aps::CompareOrderEnum::ASC)};
  SelectableOperation* head = op("head", 1);
  SelectableOperation* tail = op("tail", 5);
  SelectableOperation* other = op("other", 3);
  tail->after(head);
  head->addTag("together");
  // By rank alone the order would be head, other, tail. Only head carries the tag, and its
  // successor tail is pulled from the end to the place just before it, leaving other behind both.
  EXPECT_EQ(sorted({tail, other, head}), (std::vector<std::string>{"tail", "head", "other"}));
}

// Remembers each plan-unit table it is shown.
class RecordsPlanUnits : public aps::CompareStrategy<aps::OperationCompareParameter> {
 public:
  // Answering false both ways makes each pair a tie, so the comparator records without influencing
  // the order.
  bool natureLess(const aps::OperationCompareParameter& p) const override {
    seen.insert(p.planUnits);
    return false;
  }
  // Mutable because the recording happens in a const method. It holds addresses, so a table
  // rebuilt in the middle of a sort would show up as a second entry.
  mutable std::set<const aps::PlanUnitTable*> seen;
};

TEST_F(OperationSelectionTest, EveryWayOfSortingShowsTheComparatorsOneTableOfThePlanUnitsById) {
  auto first = boost::make_shared<aps::PlanUnit>();
  first->id = "U1";
  auto twin = boost::make_shared<aps::PlanUnit>();
  twin->id = "U1";
  auto other = boost::make_shared<aps::PlanUnit>();
  other->id = "U2";
  planUnits = {first.get(), nullptr, twin.get(), other.get()};
  SelectableOperation* a = op("a");
  SelectableOperation* b = op("b");
  SelectableOperation* c = op("c");
  // This link and the tag on a give the grouped round something to move, so that the grouping code
  // really runs.
  c->after(a);
  a->addTag("together");
  const auto recorder = boost::make_shared<RecordsPlanUnits>();
  strategy.strategies = {recorder};
  for (const char* way : {"plain", "inWorkOrder", "grouped"}) {
    SCOPED_TRACE(way);
    strategy.inWorkOrder = std::string(way) == "inWorkOrder";
    strategy.groupTag = std::string(way) == "grouped" ? "together" : "";
    // The addresses of the last round belong to a parameter that no longer exists and would spoil
    // the comparison with this round's table.
    recorder->seen.clear();
    std::list<Operation*> list = {c, b, a};
    aps::OperationSortParameter parameter(list, planUnits);
    strategy.sort(parameter);
    // Built once for the sort; where two plan units share an id the first
    // listed is kept, and null entries are left out.
    EXPECT_EQ(recorder->seen, (std::set<const aps::PlanUnitTable*>{&parameter.planUnitTable}));
    EXPECT_EQ(parameter.planUnitTable, (aps::PlanUnitTable{{"U1", first.get()}, {"U2", other.get()}}));
  }
}

TEST(OperationSelectionSettings, TheSchedulingParameterBindsItsSelectionAndHandsItTheDirection) {
  // A static initialiser runs once per process, so repeating the test does not register the name
  // again in the register fetched from RegistersManager. The assign register below is local and is
  // filled anew each time.
  static const bool registered = [] {
    objweave::ClassRegister& compare = aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::OPERATION_COMPARE);
    compare.regClass<ByRank>("testByRank");
    return true;
  }();
  (void)registered;
  objweave::ClassRegister assign;
  assign.regClass<fakes::RecordingAssignStrategy>("recording");
  aps::SchedulingParameter parameter;
  testsupport::decodeInto(testsupport::parseJson(R"({"assignStrategyForOperation": {"recording": {}},
      "scheduleDirection": "Reverse",
      "sortStrategyForOperation": {"strategies": [{"testByRank": {"rule": "DESC"}}], "inWorkOrder": true}})"),
                          parameter, false, &assign);
  const auto& selection = parameter.sortStrategyForOperation;
  ASSERT_TRUE(selection);
  ASSERT_EQ(selection->strategies.size(), 1u);
  EXPECT_EQ(selection->strategies[0]->order, aps::CompareOrderEnum::DESC);
  EXPECT_TRUE(selection->inWorkOrder);
  // Not given in the JSON, so this is the default: neighbours are checked unless the settings say
  // otherwise.
  EXPECT_TRUE(selection->checkNeighbor);
  // The direction is set on the parameter only and not inside the selection's own JSON, so it must
  // have been handed down.
  EXPECT_EQ(selection->direction, parameter.scheduleDirection);

  // The parameter hands on the last best-match strategy of a weighted
  // resource comparator; the selection initialised from a context takes the
  // first of the same list.
  auto weighted = boost::make_shared<aps::CompareWithWeight<aps::ResourceCompareStrategy, aps::IScheduleComparator>>();
  auto first = boost::make_shared<PrefersStar>();
  auto last = boost::make_shared<aps::BestMatchWithPrevStrategy>();
  // The two NoPreference entries stand before each best-match strategy, so taking simply the first
  // or the last entry by position or skipping none would not pass. The same list then serves for
  // both rules: init ends with last, takeBestMatch with first.
  weighted->strategies = {boost::make_shared<NoPreference>(), first, boost::make_shared<NoPreference>(), last};
  parameter.sortStrategyForResource = weighted;
  parameter.init(nullptr);
  EXPECT_EQ(selection->bestMatch, last);
  selection->takeBestMatch(weighted.get());
  EXPECT_EQ(selection->bestMatch, first);
  // A list without one leaves the strategy it holds.
  weighted->strategies = {boost::make_shared<NoPreference>()};
  parameter.init(nullptr);
  EXPECT_EQ(selection->bestMatch, first);

  // Stays empty when nothing is thrown. The search below then finds nothing and the test fails, so
  // no separate check for a missing exception is needed.
  std::string what;
  try {
    // A number stands where an array is expected. The message has to name the field, so that
    // whoever wrote the settings can find it.
    testsupport::decodeInto(testsupport::parseJson(R"({"assignStrategyForOperation": {"recording": {}},
        "sortStrategyForOperation": {"strategies": 3}})"),
                            parameter, false, &assign);
  } catch (const std::exception& error) {
    what = error.what();
  }
  EXPECT_NE(what.find("strategies"), std::string::npos) << what;
}

}  // namespace
