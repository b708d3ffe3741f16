// The operation-ordering rules that add a value up over the work order, the
// plan unit or the routing before they compare, created by their registered
// names: what each answers both ways for work orders built with the window,
// the work and the placements a row gives (missing work orders included),
// the plan-unit count through the kernel's sort with its plan-unit table,
// the predecessors' end, and the finished share of the predecessors over
// matching pieces, virtual links, repeated paths and a routing cycle.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "PlanUnitOperation.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/manager/FulfillmentManager.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/WorkOrder.h"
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

boost::shared_ptr<Rule> ruleNamed(const std::string& name) {
  objweave::JsonDecodeBinder decoder;
  const objweave::ClassRegister* rules = aps::RegistersManager::getRegister(RegistersKey::OPERATION_COMPARE);
  return boost::shared_ptr<Rule>(rules->createObj<Rule>(name, testsupport::parseJson("{}"), &decoder));
}

typedef algorithmtest::PlanUnitOperation PlanOperation;

// How far an operation is planned: not at all, placed on a resource, or
// holding a placement whose resources were taken away again.
enum State { kOpen, kPlaced, kPlacedWithoutResource };

struct Work {
  time_duration dur;
  State state;
};

// A work order of a row: its window (due minus earliest begin) and the work
// of its operations; without a work order when `none`.
struct OrderSpec {
  time_duration window;
  std::vector<Work> work;
  bool none = false;
};

class AggregateOrderingRules : public testsupport::TempDirTest {
 protected:
  AggregateOrderingRules() : machine_(boost::make_shared<aps::Resource>(false)) {
    machine_->resourceId = "M1";
    machine_->subTaskTypes = {objweave::EnumHelper<aps::ScheduleTypeEnum>(aps::ScheduleTypeEnum::processSchedule)};
  }

  PlanOperation* operation(const std::string& id) {
    operations_.push_back(boost::make_shared<PlanOperation>(id));
    return operations_.back().get();
  }

  // A placement from 08:00 to `end`, on the machine unless `withResource` is
  // false.
  void place(PlanOperation& op, ptime end, bool withResource = true) {
    op.schedule = boost::make_shared<aps::OperationSchedule>(&op);
    auto piece = boost::make_shared<aps::ProcessSchedule>(end - at(8));
    piece->setTimeBlock(aps::Schedule::Block(at(8), end, 1));
    op.schedule->processSchedule(piece.get());
    if (withResource) op.schedule->assign2Resource(machine_.get());
  }

  // A plan unit `id` of `order` with one operation per entry of `work`,
  // named after the unit; the unit's first operation, or a loose operation
  // of the order when the unit is empty.
  PlanOperation* unit(const boost::shared_ptr<aps::WorkOrder>& order, const std::string& id,
                      const std::vector<Work>& work) {
    auto planUnit = boost::make_shared<aps::PlanUnit>();
    planUnit->id = id;
    order->planUnits.push_back(planUnit);
    PlanOperation* first = nullptr;
    for (std::size_t i = 0; i < work.size(); ++i) {
      PlanOperation* op = operation(i == 0 ? id : id + "-" + std::to_string(i));
      op->workOrder = order;
      op->planUnit = planUnit;
      op->work = work[i].dur;
      if (work[i].state != kOpen) place(*op, at(9), work[i].state == kPlaced);
      planUnit->operations.push_back(operations_.back());
      if (!first) first = op;
    }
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
    order->earliestBeginTime = at(12);
    order->dueDate = at(12) + spec.window;
    orders_.push_back(order);
    return unit(order, id, spec.work);
  }

  std::vector<boost::shared_ptr<aps::WorkOrder>> orders_;

 private:
  boost::shared_ptr<aps::Resource> machine_;
  std::vector<boost::shared_ptr<PlanOperation>> operations_;
};

bool natureLess(const Rule& rule, aps::Operation* first, aps::Operation* second,
                const aps::PlanUnitTable* planUnits = nullptr) {
  aps::OperationCompareParameter parameter;
  parameter.first = first;
  parameter.second = second;
  parameter.planUnits = planUnits;
  return rule.natureLess(parameter);
}

TEST_F(AggregateOrderingRules, WorkOrderValuesRankTheTighterOrLessAdvancedOrderFirst) {
  const time_duration ms500 = milliseconds(500);
  struct Case {
    const char* rule;
    const char* what;
    OrderSpec a, b;
    bool aBeforeB, bBeforeA;
  };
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
    PlanOperation* a = ordered("A", c.a);
    PlanOperation* b = ordered("B", c.b);
    EXPECT_EQ(c.aBeforeB, natureLess(*rule, a, b));
    EXPECT_EQ(c.bBeforeA, natureLess(*rule, b, a));
  }
}

TEST_F(AggregateOrderingRules, WorkOrderRulesGiveNoDecisionWithoutAWorkOrder) {
  for (const char* name : {"urgencyForWorkOrder", "leftDurForWorkOrder", "spareTimeForWorkOrder",
                           "minSlakeTimeForWorkOrder", "leftProcessDurForOperation"}) {
    SCOPED_TRACE(name);
    const boost::shared_ptr<Rule> rule = ruleNamed(name);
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
    bool aListed, bListed;
    bool aBeforeB, bBeforeA;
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
    orders_.clear();
    PlanOperation* a = ordered("A", {hours(10), c.a});
    PlanOperation* b = ordered("B", {hours(10), c.b});
    std::list<aps::PlanUnit*> planUnits;
    if (c.aListed) planUnits.push_back(a->getPlanUnit().get());
    if (c.bListed) planUnits.push_back(b->getPlanUnit().get());

    aps::DefaultOperationSelectStrategy selection;
    selection.strategies = {rule};
    std::list<aps::Operation*> operations = {b, a};
    aps::OperationSortParameter parameter(operations, planUnits);
    selection.sort(parameter);
    EXPECT_EQ(c.ascFirst, operations.front()->getId());

    EXPECT_EQ(c.aBeforeB, natureLess(*rule, a, b, &parameter.planUnitTable));
    EXPECT_EQ(c.bBeforeA, natureLess(*rule, b, a, &parameter.planUnitTable));
    // Outside a sort there is no table: no decision.
    EXPECT_FALSE(natureLess(*rule, a, b));
    EXPECT_FALSE(natureLess(*rule, b, a));
  }
}

TEST_F(AggregateOrderingRules, PrevBeginTimeNeedsEveryPredecessorPlaced) {
  // A predecessor: placed until that hour, or open when the hour is 0.
  typedef std::vector<int> Prevs;
  struct Case {
    const char* what;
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
      if (op == a && !c.aHasList) continue;
      op->prevs = boost::make_shared<std::vector<aps::Operation*>>();
      for (int hour : ends) {
        PlanOperation* prev = operation(op->getId() + "-prev");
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
    int finished, total;
  };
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
  std::ostringstream file;
  file << "[";
  const char* separator = "";
  for (std::size_t row = 0; row < sizeof(cases) / sizeof(cases[0]); ++row) {
    for (const Link& link : cases[row].links) {
      if (!link.isVirtual) continue;
      file << separator << R"({"demand": {"operationId": ")" << idOf(row, link.demand)
           << R"("}, "supply": {"operationId": ")" << idOf(row, link.supply) << R"("}, "isVirtual": true})";
      separator = ",";
    }
  }
  file << "]";
  writeFile("input/fulfillment.json", file.str());
  kernel::FulfillmentManager::instance().init(nullptr, "input/fulfillment.json");

  const boost::shared_ptr<Rule> rule = ruleNamed("prevFinishedProportion");
  for (std::size_t row = 0; row < sizeof(cases) / sizeof(cases[0]); ++row) {
    const Case& c = cases[row];
    SCOPED_TRACE(c.what);
    std::map<std::string, PlanOperation*> named;
    auto op = [&](const char* name) {
      PlanOperation*& found = named[name];
      if (!found) found = operation(idOf(row, name));
      return found;
    };
    for (const Link& link : c.links) {
      PlanOperation* demand = op(link.demand);
      if (!demand->prevs) demand->prevs = boost::make_shared<std::vector<aps::Operation*>>();
      demand->prevs->push_back(op(link.supply));
    }
    for (const Tag& tag : c.tags) op(tag.op)->addTag(tag.tag);

    PlanOperation* reference = operation(idOf(row, "reference"));
    reference->prevs = boost::make_shared<std::vector<aps::Operation*>>();
    for (int i = 0; i < c.total; ++i) {
      PlanOperation* prev = operation(idOf(row, "reference-prev"));
      if (i < c.finished) prev->addTag("finished");
      reference->prevs->push_back(prev);
    }
    EXPECT_FALSE(natureLess(*rule, op("O"), reference));
    EXPECT_FALSE(natureLess(*rule, reference, op("O")));
  }
}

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

}  // namespace
