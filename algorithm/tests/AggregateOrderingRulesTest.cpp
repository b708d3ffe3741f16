// The operation-ordering rules that add a value up over the work order, the
// plan unit or the routing before they compare, created by their registered
// names: what each answers both ways for work orders built with the window,
// the work and the placements a row gives (missing work orders included),
// the plan-unit count through the kernel's sort with its plan-unit table,
// the predecessors' end, and the finished share of the predecessors over
// matching pieces, virtual links, repeated paths and a routing cycle; and
// the rules a plain job shop leaves undecided, each deciding through the
// kernel's sort and pop once the two operations' values differ.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <list>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "PlanUnitOperation.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/kernel/DirectionEnum.h"
#include "kernel/manager/FulfillmentManager.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/strategy/BestMatchWithPrevStrategy.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "kernel/strategy/OperationCompareParameter.h"
#include "objweave/Binder.h"
#include "testsupport/Json.h"
#include "testsupport/TempDirTest.h"
#include "testsupport/Times.h"

namespace {

using aps::RegistersKey;
using testsupport::at;
using namespace testsupport::timenames;
typedef aps::CompareStrategy<aps::OperationCompareParameter> Rule;

// Creates the rule through the register with an empty configuration, so it runs on its defaults.
// The shared pointer takes over the object that createObj hands out.
boost::shared_ptr<Rule> ruleNamed(const std::string& name) {
  objweave::JsonDecodeBinder decoder;
  const objweave::ClassRegister* rules = aps::RegistersManager::getRegister(RegistersKey::OPERATION_COMPARE);
  return boost::shared_ptr<Rule>(rules->createObj<Rule>(name, testsupport::parseJson("{}"), &decoder));
}

typedef algorithmtest::PlanUnitOperation PlanOperation;

// How far an operation is planned: not at all, placed on a resource, or
// holding a placement whose resources were taken away again.
enum State { kOpen, kPlaced, kPlacedWithoutResource };

// The duration is the work the operation reports; it is independent of how long its placement
// lasts.
struct Work {
  time_duration dur;
  State state;
};

// A work order of a row: its window (due minus earliest begin) and the work
// of its operations; without a work order when `none`.
struct OrderSpec {
  // May be negative, which puts the due date before the earliest begin.
  time_duration window;
  std::vector<Work> work;
  bool none = false;
};

// Builds small object graphs for the rules to read. Operations refer to each other by bare
// pointers, so the fixture owns them for the whole test, and the helpers return pointers into what
// it owns.
class AggregateOrderingRules : public testsupport::TempDirTest {
 protected:
  AggregateOrderingRules() : machine_(boost::make_shared<aps::Resource>(false)) {
    machine_->resourceId = "M1";
    machine_->subTaskTypes = {objweave::EnumHelper<aps::ScheduleTypeEnum>(aps::ScheduleTypeEnum::processSchedule)};
  }

  // The pointer stays valid while the fixture lives: growing the vector moves the shared pointers,
  // not the operations, and no test empties it. Calling twice with the same id makes two separate
  // operations.
  PlanOperation* operation(const std::string& id) {
    operations_.push_back(boost::make_shared<PlanOperation>(id));
    return operations_.back().get();
  }

  // A placement from 08:00 to `end`, on the machine unless `withResource` is
  // false.
  void place(PlanOperation& op, ptime end, bool withResource = true) {
    // The placement consists of a process piece alone, without setup or cleanup. The end has to
    // lie after 08:00, since the piece's duration is the difference.
    op.schedule = boost::make_shared<aps::OperationSchedule>(&op);
    auto piece = boost::make_shared<aps::ProcessSchedule>(end - at(8));
    piece->setTimeBlock(aps::Schedule::Block(at(8), end, 1));
    op.schedule->processSchedule(piece.get());
    // Left out, the operation has a schedule but no resource, which is the state
    // kPlacedWithoutResource asks for.
    if (withResource) op.schedule->assign2Resource(machine_.get());
  }

  // A plan unit `id` of `order` with one operation per entry of `work`,
  // named after the unit; the unit's first operation, or a loose operation
  // of the order when the unit is empty.
  PlanOperation* unit(const boost::shared_ptr<aps::WorkOrder>& order, const std::string& id,
                      const std::vector<Work>& work) {
    // For the id A and three entries of work the operations are called A, A-1 and A-2. Each is
    // linked both ways, to its order and unit and from the unit's list, so that a rule can go from
    // any operation to all its siblings.
    auto planUnit = boost::make_shared<aps::PlanUnit>();
    planUnit->id = id;
    order->planUnits.push_back(planUnit);
    PlanOperation* first = nullptr;
    for (std::size_t i = 0; i < work.size(); ++i) {
      PlanOperation* op = operation(i == 0 ? id : id + "-" + std::to_string(i));
      op->workOrder = order;
      op->planUnit = planUnit;
      op->work = work[i].dur;
      // A placed operation ends at 09:00 whatever its work is, so a rule that read the placement
      // in place of the work would miss the expected numbers.
      if (work[i].state != kOpen) place(*op, at(9), work[i].state == kPlaced);
      planUnit->operations.push_back(operations_.back());
      if (!first) first = op;
    }
    // The loose operation knows its order but is not in the unit's list. The order's total work
    // therefore stays zero, as a row with empty work needs.
    if (!first) {
      first = operation(id);
      first->workOrder = order;
    }
    return first;
  }

  PlanOperation* ordered(const std::string& id, const OrderSpec& spec) {
    if (spec.none) return operation(id);
    auto order = boost::make_shared<aps::WorkOrder>();
    order->id = "WO-" + id;
    // The earliest begin is fixed at 12:00 and only the due date moves: a window of 10 hours is
    // due at 22:00, one of -10 hours at 02:00.
    order->earliestBeginTime = at(12);
    order->dueDate = at(12) + spec.window;
    orders_.push_back(order);
    return unit(order, id, spec.work);
  }

  // Keeps the orders, and through them their plan units, alive while a row is examined.
  std::vector<boost::shared_ptr<aps::WorkOrder>> orders_;
  // The plan units a sort is given.
  std::list<aps::PlanUnit*> units_;

 public:
  // Setters of the decision rows, each giving `op` one value a rule reads
  // (public, so that the test can take their addresses).
  void leftOne(PlanOperation& op) { leftIn(op, 1); }
  void leftTwo(PlanOperation& op) { leftIn(op, 2); }
  void window1h(PlanOperation& op) { inOrderWithWindow(op, hours(1)); }
  void window2h(PlanOperation& op) { inOrderWithWindow(op, hours(2)); }
  // The predecessor exists but is neither placed nor tagged, which makes a finished share of 0 out
  // of 1.
  void prevOpen(PlanOperation& op) { after(op, operation(op.getId() + "-prev")); }
  void prevFinished(PlanOperation& op) {
    PlanOperation* prev = operation(op.getId() + "-prev");
    // The tag alone marks the predecessor as finished; it has no placement, so the share of 1 out
    // of 1 cannot come from one.
    prev->addTag("finished");
    after(op, prev);
  }
  void prevEnds9(PlanOperation& op) { after(op, placedUntil(op.getId() + "-prev", at(9))); }
  void prevEnds10(PlanOperation& op) { after(op, placedUntil(op.getId() + "-prev", at(10))); }
  // The three variants are paired so that one value differs at a time: 8 to 9 against 8 to 10
  // changes only the end, 8 to 10 against 9 to 10 only the start.
  void lastAt8To9(PlanOperation& op) { lastPlaced(op, at(8), at(9)); }
  void lastAt8To10(PlanOperation& op) { lastPlaced(op, at(8), at(10)); }
  void lastAt9To10(PlanOperation& op) { lastPlaced(op, at(9), at(10)); }
  // This window encloses the one from 9 to 17, so the earlier start goes with the later end. The
  // two window rules must rank the pair in opposite ways, which shows up a rule reading the wrong
  // bound.
  void window8To18(PlanOperation& op) {
    op.earliest = at(8);
    op.latest = at(18);
  }
  void window9To17(PlanOperation& op) {
    op.earliest = at(9);
    op.latest = at(17);
  }

 private:
  // `op` first in a plan unit of `count` open operations, listed for sorts.
  void leftIn(PlanOperation& op, int count) {
    auto order = boost::make_shared<aps::WorkOrder>();
    order->id = "WO-" + op.getId();
    orders_.push_back(order);
    auto planUnit = boost::make_shared<aps::PlanUnit>();
    planUnit->id = op.getId() + "-U";
    order->planUnits.push_back(planUnit);
    op.workOrder = order;
    op.planUnit = planUnit;
    // The unit's list holds shared pointers while the setters receive a reference, so the owning
    // pointer is looked up.
    planUnit->operations.push_back(shared(op));
    // Starts at 1 because the given operation is already in the unit: a count of 2 adds one more,
    // a count of 1 none.
    for (int i = 1; i < count; ++i) {
      PlanOperation* other = operation(op.getId() + "-" + std::to_string(i));
      other->workOrder = order;
      other->planUnit = planUnit;
      planUnit->operations.push_back(operations_.back());
    }
    // A bare pointer whose unit is owned through orders_, so the two lists have to be emptied
    // together.
    units_.push_back(planUnit.get());
  }
  void inOrderWithWindow(PlanOperation& op, time_duration window) {
    auto order = boost::make_shared<aps::WorkOrder>();
    order->id = "WO-" + op.getId();
    order->earliestBeginTime = at(8);
    order->dueDate = at(8) + window;
    orders_.push_back(order);
    op.workOrder = order;
  }
  void after(PlanOperation& op, PlanOperation* prev) {
    // Replaces the whole predecessor list, so a second call does not add to the first.
    op.prevs = boost::make_shared<std::vector<aps::Operation*>>(std::vector<aps::Operation*>{prev});
  }
  PlanOperation* placedUntil(const std::string& id, ptime end) {
    PlanOperation* placed = operation(id);
    place(*placed, end);
    return placed;
  }
  // Writes the record of the last placement directly. The operation itself stays unplaced, so the
  // rules must take the times from this record.
  void lastPlaced(PlanOperation& op, ptime start, ptime end) {
    op.last = boost::make_shared<aps::Operation::LastScheduleInfo>();
    op.last->processStart = start;
    op.last->processEnd = end;
  }
  const boost::shared_ptr<PlanOperation>& shared(const PlanOperation& op) const {
    for (const boost::shared_ptr<PlanOperation>& owned : operations_) {
      if (owned.get() == &op) return owned;
    }
    // Only operations made by this fixture have an owner to return; any other reference is a
    // mistake in the test and ends it at once.
    throw std::logic_error("not an operation of this test: " + op.getId());
  }


  boost::shared_ptr<aps::Resource> machine_;
  std::vector<boost::shared_ptr<PlanOperation>> operations_;
};

// Asks the rule directly, without the kernel's sort. The plan-unit table is null unless given,
// which is how a rule is asked outside a sort.
bool natureLess(const Rule& rule, aps::Operation* first, aps::Operation* second,
                const aps::PlanUnitTable* planUnits = nullptr) {
  aps::OperationCompareParameter parameter;
  parameter.first = first;
  parameter.second = second;
  parameter.planUnits = planUnits;
  return rule.natureLess(parameter);
}

// Checks rules that derive one figure from a work order's window, its work or both. Each row asks
// in both directions, so a tie is told apart from a wrong order.
TEST_F(AggregateOrderingRules, WorkOrderValuesRankTheTighterOrLessAdvancedOrderFirst) {
  const time_duration ms500 = milliseconds(500);
  struct Case {
    const char* rule;
    const char* what;
    OrderSpec a, b;
    // Both false means that the rule does not decide between the two; at most one is true in a
    // row.
    bool aBeforeB, bBeforeA;
  };
  // The urgency rows expect window over work cut towards zero: 10 h over 4 h is 2.5 and becomes 2,
  // -10 h over 4 h becomes -2 and -1 h over 4 h becomes 0, not -1. The average of 100, 100 and 101
  // seconds is cut from 100.33 to 100, which is why it ties with 100 and yet lies below 101.
  const Case cases[] = {
      {"urgencyForWorkOrder", "10 h over 4 h (2) before 10 h over 3 h (3)", {hours(10), {{hours(4), kOpen}}},
       {hours(10), {{hours(3), kOpen}}}, true, false},
      {"urgencyForWorkOrder", "10 h over 4 h truncates to the 2 of 10 h over 5 h", {hours(10), {{hours(4), kOpen}}},
       {hours(10), {{hours(5), kOpen}}}, false, false},
      {"urgencyForWorkOrder", "-10 h over 4 h (-2) after 10 h over 4 h (2)", {hours(-10), {{hours(4), kOpen}}},
       {hours(10), {{hours(4), kOpen}}}, false, true},
      {"urgencyForWorkOrder", "-1 h over 4 h (0) before 10 h over 4 h (2)", {hours(-1), {{hours(4), kOpen}}},
       {hours(10), {{hours(4), kOpen}}}, true, false},
      {"urgencyForWorkOrder", "under a second of work ranks after even -2", {hours(10), {{ms500, kOpen}}},
       {hours(-10), {{hours(4), kOpen}}}, false, true},
      {"urgencyForWorkOrder", "two orders under a second of work tie", {hours(10), {}}, {hours(1), {{ms500, kOpen}}},
       false, false},
      {"urgencyForWorkOrder", "placed work counts", {hours(10), {{hours(5), kPlaced}}},
       {hours(10), {{hours(3), kOpen}}}, true, false},
      {"leftDurForWorkOrder", "due before earliest begin comes first", {hours(-1), {}}, {hours(1), {}}, true, false},
      {"leftDurForWorkOrder", "equal windows tie", {hours(3), {{hours(1), kOpen}}}, {hours(3), {}}, false, false},
      {"spareTimeForWorkOrder", "placed work counts: 10 h - 4 h after 10 h - 5 h",
       {hours(10), {{hours(4), kPlaced}}}, {hours(10), {{hours(5), kOpen}}}, false, true},
      {"spareTimeForWorkOrder", "work that does not fit comes first", {hours(1), {{hours(2), kOpen}}},
       {hours(0), {}}, true, false},
      {"minSlakeTimeForWorkOrder", "100, 100 and 101 s open give 100, as 100 s alone",
       {hours(10), {{seconds(100), kOpen}, {seconds(100), kOpen}, {seconds(101), kOpen}}},
       {hours(10), {{seconds(100), kOpen}}}, false, false},
      {"minSlakeTimeForWorkOrder", "100, 100 and 101 s open give less than 101 s alone",
       {hours(10), {{seconds(100), kOpen}, {seconds(100), kOpen}, {seconds(101), kOpen}}},
       {hours(10), {{seconds(101), kOpen}}}, true, false},
      {"minSlakeTimeForWorkOrder", "all placed gives 0.0, less than 1 s open",
       {hours(10), {{seconds(100), kPlaced}, {seconds(50), kPlaced}}}, {hours(10), {{seconds(1), kOpen}}}, true,
       false},
      {"minSlakeTimeForWorkOrder", "all placed ties with no operations", {hours(10), {{seconds(100), kPlaced}}},
       {hours(1), {}}, false, false},
      {"minSlakeTimeForWorkOrder", "a placement without resources is still open",
       {hours(10), {{seconds(100), kPlacedWithoutResource}}}, {hours(10), {{seconds(100), kOpen}}}, false, false},
      {"leftProcessDurForOperation", "open and placed work count, work placed without resources does not",
       {hours(10), {{hours(2), kOpen}, {hours(5), kPlacedWithoutResource}}}, {hours(10), {{hours(3), kPlaced}}},
       true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rule) + ": " + c.what);
    const boost::shared_ptr<Rule> rule = ruleNamed(c.rule);
    // New operations are made for every row, so no placement or order carries over from the row
    // before.
    PlanOperation* a = ordered("A", c.a);
    PlanOperation* b = ordered("B", c.b);
    EXPECT_EQ(c.aBeforeB, natureLess(*rule, a, b));
    EXPECT_EQ(c.bBeforeA, natureLess(*rule, b, a));
  }
}

// One operation without a work order must leave the rule undecided on whichever side it stands,
// even though the other has a full order.
TEST_F(AggregateOrderingRules, WorkOrderRulesGiveNoDecisionWithoutAWorkOrder) {
  for (const char* name : {"urgencyForWorkOrder", "leftDurForWorkOrder", "spareTimeForWorkOrder",
                           "minSlakeTimeForWorkOrder", "leftProcessDurForOperation"}) {
    SCOPED_TRACE(name);
    const boost::shared_ptr<Rule> rule = ruleNamed(name);
    // The third member makes ordered return a bare operation and ignore the window and the work.
    PlanOperation* loose = ordered("A", {{}, {}, true});
    PlanOperation* other = ordered("B", {hours(10), {{hours(1), kOpen}}});
    EXPECT_FALSE(natureLess(*rule, loose, other));
    EXPECT_FALSE(natureLess(*rule, other, loose));
  }
}

// "leftCountForOperation" through the kernel's selection, which builds the
// plan-unit table from the plan units it is given, and asked directly.
TEST_F(AggregateOrderingRules, LeftCountReadsTheSortsPlanUnitTable) {
  struct Case {
    const char* what;
    std::vector<Work> a, b;
    // Whether the unit is handed to the sort. An unlisted unit still exists and is linked to its
    // operation; it is just absent from the table.
    bool aListed, bListed;
    bool aBeforeB, bBeforeA;
    // The id expected at the front after an ascending sort, also where the rule does not decide
    // and the keys do.
    const char* ascFirst;
  };
  const Case cases[] = {
      {"2 left (one placed, one placed without resources not counted) before 3",
       {{hours(1), kOpen}, {hours(1), kPlaced}, {hours(1), kPlacedWithoutResource}},
       {{hours(1), kOpen}, {hours(1), kOpen}, {hours(1), kOpen}}, true, true, true, false, "A"},
      {"more left goes after", {{hours(1), kOpen}, {hours(1), kOpen}}, {{hours(1), kOpen}}, true, true, false, true,
       "B"},
      {"a plan unit missing from the table counts 0", {{hours(1), kOpen}, {hours(1), kOpen}}, {{hours(1), kOpen}},
       false, true, true, false, "A"},
      {"both missing: no decision, the keys decide", {{hours(1), kOpen}}, {{hours(1), kOpen}}, false, false, false,
       false, "A"},
  };
  const boost::shared_ptr<Rule> rule = ruleNamed("leftCountForOperation");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Releases the orders of the previous row; its operations stay with the fixture.
    orders_.clear();
    PlanOperation* a = ordered("A", {hours(10), c.a});
    PlanOperation* b = ordered("B", {hours(10), c.b});
    std::list<aps::PlanUnit*> planUnits;
    // The units are never null here, because each row gives both sides at least one entry of work.
    if (c.aListed) planUnits.push_back(a->getPlanUnit().get());
    if (c.bListed) planUnits.push_back(b->getPlanUnit().get());

    aps::DefaultOperationSelectStrategy selection;
    selection.strategies = {rule};
    // B is put in first, so A at the front has to be the sort's doing, not a leftover of the input
    // order.
    std::list<aps::Operation*> operations = {b, a};
    aps::OperationSortParameter parameter(operations, planUnits);
    selection.sort(parameter);
    EXPECT_EQ(c.ascFirst, operations.front()->getId());

    // Must come after the sort, which fills the table that is passed here.
    EXPECT_EQ(c.aBeforeB, natureLess(*rule, a, b, &parameter.planUnitTable));
    EXPECT_EQ(c.bBeforeA, natureLess(*rule, b, a, &parameter.planUnitTable));
    // Outside a sort there is no table: no decision.
    EXPECT_FALSE(natureLess(*rule, a, b));
    EXPECT_FALSE(natureLess(*rule, b, a));
  }
}

// The rule compares the latest end among an operation's predecessors and stays undecided if one of
// them has no end. For 9 and 11 against 10 the figures are 11 and 10, so B goes first.
TEST_F(AggregateOrderingRules, PrevBeginTimeNeedsEveryPredecessorPlaced) {
  // A predecessor: placed until that hour, or open when the hour is 0.
  typedef std::vector<int> Prevs;
  struct Case {
    const char* what;
    // Tells a null list from an empty one; both are expected to give no decision, but they are
    // different input to the rule.
    bool aHasList;
    Prevs a, b;
    bool aBeforeB, bBeforeA;
  };
  const Case cases[] = {
      {"without predecessors: no decision", false, {}, {10}, false, false},
      {"an empty predecessor list: no decision", true, {}, {10}, false, false},
      {"one open predecessor among placed ones: no decision", true, {9, 0}, {10}, false, false},
      {"the latest end of the predecessors counts", true, {9, 11}, {10}, false, true},
      {"the earlier end first", true, {9}, {10}, true, false},
  };
  const boost::shared_ptr<Rule> rule = ruleNamed("prevBeginTime");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlanOperation* a = operation("A");
    PlanOperation* b = operation("B");
    for (PlanOperation* op : {a, b}) {
      const Prevs& ends = op == a ? c.a : c.b;
      // Skipping here leaves the list of A null. B gets a list in every row, so it is A alone that
      // withholds the decision in those rows.
      if (op == a && !c.aHasList) continue;
      op->prevs = boost::make_shared<std::vector<aps::Operation*>>();
      for (int hour : ends) {
        PlanOperation* prev = operation(op->getId() + "-prev");
        // An hour of 0 leaves the predecessor open, so 0 cannot be used as a real end.
        if (hour) place(*prev, at(hour));
        op->prevs->push_back(prev);
      }
    }
    EXPECT_EQ(c.aBeforeB, natureLess(*rule, a, b));
    EXPECT_EQ(c.bBeforeA, natureLess(*rule, b, a));
  }
}

// Each row builds a routing around "O" (links demand <- supply, some marked
// virtual in the fulfilment file) and tags; O's share must equal that of an
// operation with `total` direct predecessors of which `finished` are
// finished.
TEST_F(AggregateOrderingRules, PrevFinishedShareOverTheRoutingBeforeAnOperation) {
  struct Link {
    const char* demand;
    const char* supply;
    bool isVirtual;
  };
  struct Tag {
    const char* op;
    const char* tag;
  };
  struct Case {
    const char* what;
    std::vector<Link> links;
    std::vector<Tag> tags;
    // The expected share as a fraction. It is not compared as a number but rebuilt as a reference
    // operation with that many predecessors.
    int finished, total;
  };
  // In the row with two paths, O leads to B and C and each of them to D: B, D, C and D make four,
  // and D finished counts twice, giving 2 of 4. In the first row with matching pieces P1 and P2
  // drop out, so P3 and P4 remain and give 1 of 2. The virtual row leaves out V and the X behind
  // it, so U alone gives 1 of 1.
  const Case cases[] = {
      {"no predecessors: 0.0", {}, {{"O", "finished"}}, 0, 1},
      {"matching pieces are left out even when finished",
       {{"O", "P1", false}, {"O", "P2", false}, {"O", "P3", false}, {"O", "P4", false}},
       {{"P1", "中空配片"}, {"P1", "finished"}, {"P2", "夹层配片"}, {"P2", "finished"}, {"P3", "finished"}},
       1, 2},
      {"only matching pieces: 0.0", {{"O", "P1", false}}, {{"P1", "中空配片"}, {"P1", "finished"}}, 0, 1},
      {"predecessors of predecessors count", {{"O", "B", false}, {"B", "C", false}}, {{"C", "finished"}}, 1, 2},
      {"an operation reached along two paths counts twice",
       {{"O", "B", false}, {"O", "C", false}, {"B", "D", false}, {"C", "D", false}}, {{"D", "finished"}}, 2, 4},
      {"a virtual link is neither counted nor followed",
       {{"O", "V", true}, {"V", "X", false}, {"O", "U", false}}, {{"U", "finished"}}, 1, 1},
      {"a two-operation cycle ends", {{"O", "B", false}, {"B", "O", false}}, {{"B", "finished"}}, 1, 1},
      {"an operation is not its own predecessor", {{"O", "B", false}, {"B", "O", false}}, {{"O", "finished"}}, 0,
       1},
  };
  // Operation ids carry the row's number, so that the process-wide
  // fulfilment links of one row never touch another's.
  auto idOf = [](std::size_t row, const char* name) { return "share" + std::to_string(row) + "/" + name; };
  // One file collects the virtual links of all rows, as the manager is loaded a single time before
  // the rows are run.
  std::ostringstream file;
  file << "[";
  const char* separator = "";
  for (std::size_t row = 0; row < sizeof(cases) / sizeof(cases[0]); ++row) {
    for (const Link& link : cases[row].links) {
      // Ordinary links are not written. They exist only as predecessor lists, and the file just
      // marks which of those links are virtual.
      if (!link.isVirtual) continue;
      file << separator << R"({"demand": {"operationId": ")" << idOf(row, link.demand)
           << R"("}, "supply": {"operationId": ")" << idOf(row, link.supply) << R"("}, "isVirtual": true})";
      separator = ",";
    }
  }
  file << "]";
  writeFile("input/fulfillment.json", file.str());
  // Has to run before the rule is asked, or the virtual link would look like any other
  // predecessor.
  kernel::FulfillmentManager::instance().init(nullptr, "input/fulfillment.json");

  const boost::shared_ptr<Rule> rule = ruleNamed("prevFinishedProportion");
  for (std::size_t row = 0; row < sizeof(cases) / sizeof(cases[0]); ++row) {
    const Case& c = cases[row];
    SCOPED_TRACE(c.what);
    std::map<std::string, PlanOperation*> named;
    // Creates an operation the first time its name is used and returns the same one afterwards, so
    // two links naming D meet in one object. The reference into the map stays valid because
    // inserting into a std::map does not move its elements.
    auto op = [&](const char* name) {
      PlanOperation*& found = named[name];
      if (!found) found = operation(idOf(row, name));
      return found;
    };
    for (const Link& link : c.links) {
      PlanOperation* demand = op(link.demand);
      if (!demand->prevs) demand->prevs = boost::make_shared<std::vector<aps::Operation*>>();
      // Virtual links enter the list as well, so the rule has to recognise them by the loaded
      // file.
      demand->prevs->push_back(op(link.supply));
    }
    for (const Tag& tag : c.tags) op(tag.op)->addTag(tag.tag);

    // Its predecessors are direct, separate and without predecessors of their own, so its share is
    // plainly finished over total, for example 2 tagged out of 4.
    PlanOperation* reference = operation(idOf(row, "reference"));
    reference->prevs = boost::make_shared<std::vector<aps::Operation*>>();
    for (int i = 0; i < c.total; ++i) {
      PlanOperation* prev = operation(idOf(row, "reference-prev"));
      if (i < c.finished) prev->addTag("finished");
      reference->prevs->push_back(prev);
    }
    // Neither before the other means equal shares. The next test shows that the rule does decide
    // when the shares differ, so this is not met by a rule that never answers.
    EXPECT_FALSE(natureLess(*rule, op("O"), reference));
    EXPECT_FALSE(natureLess(*rule, reference, op("O")));
  }
}

// The shares are 1 of 2 against 1 of 1, and the smaller goes first. Both have exactly one finished
// predecessor, so a rule counting them without dividing would see a tie.
TEST_F(AggregateOrderingRules, PrevFinishedPutsTheLessFinishedRoutingFirst) {
  const boost::shared_ptr<Rule> rule = ruleNamed("prevFinishedProportion");
  PlanOperation* half = operation("half");
  PlanOperation* done = operation("done");
  PlanOperation* open = operation("open");
  PlanOperation* finished = operation("finished");
  finished->addTag("finished");
  half->prevs = boost::make_shared<std::vector<aps::Operation*>>(std::vector<aps::Operation*>{open, finished});
  done->prevs = boost::make_shared<std::vector<aps::Operation*>>(std::vector<aps::Operation*>{finished});
  EXPECT_TRUE(natureLess(*rule, half, done));
  EXPECT_FALSE(natureLess(*rule, done, half));
}

// Prefers the operation with the given id to any other, the way a
// best-match rule prefers the operation that continues the previous one.
class PrefersOperation : public aps::BestMatchWithPrevStrategy {
 public:
  explicit PrefersOperation(std::string id) : id_(std::move(id)) {}
  int compare(const aps::Operation* first, const aps::Operation* second) const override {
    const bool a = first->getId() == id_;
    const bool b = second->getId() == id_;
    // Gives 0 when only the first has the id, 1 when only the second has it, and 2 when both or
    // neither do.
    return a && !b ? 0 : b && !a ? 1 : 2;
  }
  using aps::BestMatchWithPrevStrategy::compare;

 private:
  std::string id_;
};

// Each row gives two operations values that differ under one rule: `low`
// comes first under "ASC". The one the rule puts first is named "z", so the
// key order, which decides when the rule does not, puts it last; the sort
// must put it first from either input order, and the pop must take it even
// though the best match prefers "a", which it may only do among operations
// the rule ranks equal.
TEST_F(AggregateOrderingRules, EachRuleDecidesThroughSortAndPopWhenItsValuesDiffer) {
  struct Case {
    const char* rule;
    const char* what;
    // Pointers to the fixture's setters, so that a row names the two values and the loop decides
    // which operation receives which.
    void (AggregateOrderingRules::*low)(PlanOperation&);
    void (AggregateOrderingRules::*high)(PlanOperation&);
  };
  const Case cases[] = {
      {"leftCountForOperation", "one operation left in the plan unit before two", &AggregateOrderingRules::leftOne,
       &AggregateOrderingRules::leftTwo},
      {"leftDurForWorkOrder", "a window of 1 h before 2 h", &AggregateOrderingRules::window1h,
       &AggregateOrderingRules::window2h},
      {"prevFinishedProportion", "no predecessor finished before the one finished",
       &AggregateOrderingRules::prevOpen, &AggregateOrderingRules::prevFinished},
      {"prevBeginTime", "a predecessor ending at 9:00 before one ending at 10:00", &AggregateOrderingRules::prevEnds9,
       &AggregateOrderingRules::prevEnds10},
      {"lastEndTimeForOperation", "last placed until 9:00 before until 10:00", &AggregateOrderingRules::lastAt8To9,
       &AggregateOrderingRules::lastAt8To10},
      {"lastStartTimeForOperation", "last placed from 8:00 before from 9:00", &AggregateOrderingRules::lastAt8To10,
       &AggregateOrderingRules::lastAt9To10},
      {"earlistStartForOperation", "earliest start 8:00 before 9:00", &AggregateOrderingRules::window8To18,
       &AggregateOrderingRules::window9To17},
      {"latestEndForOperation", "latest end 17:00 before 18:00", &AggregateOrderingRules::window9To17,
       &AggregateOrderingRules::window8To18},
  };
  for (const Case& c : cases) {
    // Descending order swaps the setters as well as the direction, so z is still the operation
    // expected first.
    for (const aps::CompareOrderEnum::Type order : {aps::CompareOrderEnum::ASC, aps::CompareOrderEnum::DESC}) {
      const bool ascending = order == aps::CompareOrderEnum::ASC;
      SCOPED_TRACE(std::string(c.rule) + (ascending ? " ASC: " : " DESC: ") + c.what);
      // Both are emptied together, since units_ points into plan units that the orders own.
      orders_.clear();
      units_.clear();
      // Under ASC z receives the low value and under DESC the high one. A rule that ignored its
      // order would therefore fail one of the two passes.
      PlanOperation* z = operation("z");
      PlanOperation* a = operation("a");
      (this->*(ascending ? c.low : c.high))(*z);
      (this->*(ascending ? c.high : c.low))(*a);
      const boost::shared_ptr<Rule> rule = ruleNamed(c.rule);
      rule->order = order;

      aps::DefaultOperationSelectStrategy selection;
      selection.strategies = {rule};
      for (const std::list<aps::Operation*>& input : {std::list<aps::Operation*>{a, z}, {z, a}}) {
        // The sort rearranges the list it is given, so it works on a copy and the input stays
        // intact for the message.
        std::list<aps::Operation*> operations = input;
        aps::OperationSortParameter parameter(operations, units_);
        selection.sort(parameter);
        // Comparing the whole list also checks that no operation is lost or doubled.
        EXPECT_EQ((std::list<aps::Operation*>{z, a}), operations) << "sorted from " << input.front()->getId();
      }

      selection.init(boost::make_shared<aps::DirectionEnum::Type>(aps::DirectionEnum::Positive));
      selection.checkNeighbor = false;
      // Pulls towards a, against the rule. If the pop let the best match choose among all
      // operations, it would return a and the check below would fail.
      selection.bestMatch = boost::make_shared<PrefersOperation>("a");
      // The list is given in the order the sort has just been shown to produce, with z at the
      // front.
      std::list<aps::Operation*> operations{z, a};
      EXPECT_EQ(z, selection.popOperation(operations));
    }
  }
}

}  // namespace
