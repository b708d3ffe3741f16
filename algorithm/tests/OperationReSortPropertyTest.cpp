// The re-sort that re-keys only what a placement changed, against the whole
// re-sort it stands for: random small plants (work orders with tied and
// missing values, plan units sharing ids, routings, loose operations,
// operations sharing a key) ordered by random lists of the registered
// operation-ordering rules in either direction, declared and undeclared,
// popped and placed (on a resource, without one, or not at all) one by one,
// sometimes losing an operation behind the solver's back. After every pop
// both lists must be equal. Seeds are fixed; a failing case prints itself.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <algorithm>
#include <list>
#include <sstream>
#include <string>
#include <vector>

#include "PlanUnitOperation.h"
#include "kernel/kernel/DirectionEnum.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/strategy/CacheForOperationSelection.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "kernel/strategy/OperationCompareParameter.h"
#include "kernel/strategy/OperationReSorter.h"
#include "objweave/Binder.h"
#include "testsupport/Json.h"
#include "testsupport/Random.h"
#include "testsupport/Times.h"

namespace {

using testsupport::at;
using namespace testsupport::timenames;
typedef aps::CompareStrategy<aps::OperationCompareParameter> ReSortRule;

// The rules drawn from. The last two declare no scope ("valueForSpec"
// without a spec answers true both ways; last placements are written by the
// splitting helper), so lists holding them are re-sorted whole.
const char* const kReSortRuleNames[] = {
    "priorityForOperation",      "earlistStartForOperation",   "latestEndForOperation",
    "processDurForOperation",    "dueDateForWorkOrder",        "earliestStartForWorkOrder",
    "priorityForWorkOrder",      "quantityForWorkOrder",       "receiveDateForWorkOrder",
    "operationCountForWorkOrder", "totalDurForWorkOrder",      "priorityForProduct",
    "productCodeForWorkOrder",   "deliveryDateForTopWorkOrder", "priorityForCustomerOrder",
    "leftDurForWorkOrder",       "spareTimeForWorkOrder",      "urgencyForWorkOrder",
    "minSlakeTimeForWorkOrder",  "leftProcessDurForOperation", "leftCountForOperation",
    "prevBeginTime",             "prevFinishedProportion",     "lastStartTimeForOperation",
    "valueForSpec",
};
constexpr int kReSortRuleCount = sizeof(kReSortRuleNames) / sizeof(kReSortRuleNames[0]);

boost::shared_ptr<ReSortRule> reSortRuleNamed(const std::string& name) {
  objweave::JsonDecodeBinder decoder;
  const objweave::ClassRegister* rules = aps::RegistersManager::getRegister(aps::RegistersKey::OPERATION_COMPARE);
  return boost::shared_ptr<ReSortRule>(rules->createObj<ReSortRule>(name, testsupport::parseJson("{}"), &decoder));
}

// A plan operation with a priority, its work order's product, and routing
// predecessors that count as assigned once popped.
class ReSortOperation : public algorithmtest::PlanUnitOperation {
 public:
  using PlanUnitOperation::PlanUnitOperation;

  int priority = 0;
  bool popped = false;

  int getPriority() const override { return priority; }
  bool isAllAssigned() const override { return popped; }
  boost::shared_ptr<aps::Product> getWorkOrderProduct() const override {
    const boost::shared_ptr<aps::WorkOrder> order = getWorkOrder();
    return order ? order->product : boost::shared_ptr<aps::Product>();
  }
};

// One random plant, its rules, and the two lists.
class ReSortCase {
 public:
  // Random rules unless `rules` names them (ascending); `noise` adds loose
  // operations, operations sharing a key and operations lost behind the
  // solver's back.
  explicit ReSortCase(std::uint32_t seed, const std::vector<std::string>& rules = {}, bool noise = true)
      : random_(seed), noise_(noise), machine_(boost::make_shared<aps::Resource>(false)) {
    machine_->resourceId = "M1";
    machine_->subTaskTypes = {objweave::EnumHelper<aps::ScheduleTypeEnum>(aps::ScheduleTypeEnum::processSchedule)};
    text_ << "seed " << seed << ", rules:";
    selection_.init(boost::make_shared<aps::DirectionEnum::Type>(aps::DirectionEnum::Positive));
    const int count = rules.empty() ? random_.between(1, 3) : static_cast<int>(rules.size());
    for (int r = 0; r < count; ++r) {
      const std::string name = rules.empty() ? kReSortRuleNames[random_.below(kReSortRuleCount)] : rules[r];
      selection_.strategies.push_back(reSortRuleNamed(name));
      const bool descending = rules.empty() && random_.chance(40);
      selection_.strategies.back()->order = descending ? aps::CompareOrderEnum::DESC : aps::CompareOrderEnum::ASC;
      text_ << " " << name << (descending ? " DESC" : "");
    }
    products_.push_back(boost::make_shared<aps::Product>());
    products_.back()->productCode = "AB";
    products_.push_back(boost::make_shared<aps::Product>());
    products_.back()->productCode = "B";
    products_.back()->priority = 1;
    const int orders = random_.between(1, 5);
    for (int o = 0; o < orders; ++o) addOrder(o);
    for (int loose = random_.below(3); loose > 0; --loose) {
      if (noise_ && random_.chance(30)) list_.push_back(operation());
    }
    // An input order the sort must not depend on.
    std::vector<aps::Operation*> shuffled(list_.begin(), list_.end());
    for (std::size_t i = shuffled.size(); i > 1; --i) std::swap(shuffled[i - 1], shuffled[random_.below(int(i))]);
    list_.assign(shuffled.begin(), shuffled.end());
  }

  std::string describe() const { return text_.str(); }
  aps::DefaultOperationSelectStrategy& selection() { return selection_; }

  // Pops and places until the lists run dry; false at the first difference.
  bool run(std::size_t& steps, std::size_t& whole) {
    std::list<aps::Operation*> kept = list_;
    aps::OperationSortParameter wholeSorted(list_, units_);
    aps::OperationSortParameter reKeyed(kept, units_);
    selection_.sort(wholeSorted);
    selection_.sort(reKeyed);
    aps::OperationReSorter reSorter(selection_, reKeyed);
    for (std::size_t step = 0;; ++step) {
      aps::Operation* const next = selection_.popOperation(list_);
      if (next != selection_.popOperation(kept)) return fail(step, "the pops differ");
      if (!next) break;
      settle(static_cast<ReSortOperation&>(*next));
      if (noise_ && !list_.empty() && random_.chance(5)) {
        // A helper merging a split part away takes it out of the list.
        aps::Operation* lost = *std::next(list_.begin(), random_.below(int(list_.size())));
        list_.remove(lost);
        kept.remove(lost);
      }
      selection_.sort(wholeSorted);
      reSorter.reSort(next);
      ++steps;
      if (list_ != kept) return fail(step, "the lists differ");
    }
    whole += reSorter.wholeReSorts();
    return true;
  }

 private:
  ReSortOperation* operation() {
    const int number = static_cast<int>(operations_.size());
    // Now and then a key already given.
    const std::string id = noise_ && number > 0 && random_.chance(1) ? "o" + std::to_string(number - 1) : "o" + std::to_string(number);
    operations_.push_back(boost::make_shared<ReSortOperation>(id));
    ReSortOperation* made = operations_.back().get();
    made->priority = random_.below(3);
    made->work = random_.chance(2) ? time_duration(boost::posix_time::not_a_date_time) : minutes(10 * random_.below(3));
    made->earliest = at(8 + random_.below(3));
    made->latest = random_.chance(10) ? ptime() : at(16 + random_.below(2));
    return made;
  }

  void addOrder(int index) {
    auto order = boost::make_shared<aps::WorkOrder>();
    order->id = "W" + std::to_string(index);
    order->earliestBeginTime = random_.chance(2) ? ptime() : at(6 + random_.below(2));
    order->dueDate = at(12 + random_.below(3));
    order->receiveDate = at(random_.below(2));
    order->priority = random_.below(3);
    order->quantity = random_.below(3);
    order->operationCount = static_cast<unsigned long>(random_.below(3));
    order->totalProcessDur =
        random_.chance(2) ? time_duration(boost::posix_time::not_a_date_time) : minutes(10 * random_.below(3));
    if (random_.chance(70)) order->product = products_[random_.below(2)];
    orders_.push_back(order);
    for (int u = random_.between(1, 2); u > 0; --u) {
      auto unit = boost::make_shared<aps::PlanUnit>();
      unit->id = "U" + std::to_string(random_.below(3));
      order->planUnits.push_back(unit);
      units_.push_back(unit.get());
      ReSortOperation* prev = nullptr;
      for (int n = random_.between(1, 4); n > 0; --n) {
        ReSortOperation* made = operation();
        made->workOrder = order;
        made->planUnit = unit;
        unit->operations.push_back(operations_.back());
        if (prev) {
          made->prevs = boost::make_shared<std::vector<aps::Operation*>>(std::vector<aps::Operation*>{prev});
          prev->addNext(made);
        }
        prev = made;
        list_.push_back(made);
      }
    }
  }

  // On a resource, placed without one, or left as it was (skipped).
  void settle(ReSortOperation& op) {
    op.popped = true;
    const int outcome = random_.below(100);
    if (outcome >= 85) return;
    op.schedule = boost::make_shared<aps::OperationSchedule>(&op);
    auto piece = boost::make_shared<aps::ProcessSchedule>(hours(1));
    const ptime end = at(9 + random_.below(4));
    piece->setTimeBlock(aps::Schedule::Block(end - hours(1), end, 1));
    op.schedule->processSchedule(piece.get());
    pieces_.push_back(piece);
    if (outcome < 70) op.schedule->assign2Resource(machine_.get());
  }

  bool fail(std::size_t step, const std::string& what) {
    std::ostringstream order;
    for (const aps::Operation* op : list_) order << " " << (op ? op->getId() : "null");
    ADD_FAILURE() << describe() << ": " << what << " after pop " << step << "; whole re-sort:" << order.str();
    return false;
  }

  testsupport::Random random_;
  bool noise_;
  boost::shared_ptr<aps::Resource> machine_;
  std::ostringstream text_;
  aps::DefaultOperationSelectStrategy selection_;
  std::vector<boost::shared_ptr<aps::Product>> products_;
  std::vector<boost::shared_ptr<aps::WorkOrder>> orders_;
  std::vector<boost::shared_ptr<ReSortOperation>> operations_;
  std::vector<boost::shared_ptr<aps::ProcessSchedule>> pieces_;
  std::list<aps::PlanUnit*> units_;
  std::list<aps::Operation*> list_;
};

TEST(OperationReSortProperty, ReKeyingGivesTheWholeReSortsOrderAfterEveryPop) {
  std::size_t steps = 0;
  std::size_t whole = 0;
  for (std::uint32_t seed = 1; seed <= 3000; ++seed) {
    ReSortCase plant(seed);
    if (!plant.run(steps, whole)) break;
  }
  // Most lists are ordered by declared rules over ranked operations: the
  // comparison above must have covered the re-keying, not only fallbacks.
  EXPECT_LT(whole * 2, steps) << whole << " of " << steps << " re-sorts were whole";
}

// Which lists are re-keyed and which are re-sorted whole, whatever the plant.
TEST(OperationReSortProperty, ReKeysOnlyWhatItCanVouchFor) {
  enum Tweak { kAsBound, kInWorkOrder, kGroupTag, kCache };
  struct Row {
    std::vector<std::string> rules;
    Tweak tweak;
    bool whole;
  };
  const std::vector<Row> rows = {
      {{"dueDateForWorkOrder"}, kAsBound, false},
      {{"minSlakeTimeForWorkOrder", "leftCountForOperation", "dueDateForWorkOrder"}, kAsBound, false},
      {{"dueDateForWorkOrder", "valueForSpec"}, kAsBound, true},
      {{"lastStartTimeForOperation"}, kAsBound, true},
      {{"dueDateForWorkOrder"}, kInWorkOrder, true},
      {{"dueDateForWorkOrder"}, kGroupTag, true},
      {{"dueDateForWorkOrder"}, kCache, true},
  };
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
      ReSortCase plant(seed, rows[r].rules, false);
      if (rows[r].tweak == kInWorkOrder) plant.selection().inWorkOrder = true;
      if (rows[r].tweak == kGroupTag) plant.selection().groupTag = "grouped";
      if (rows[r].tweak == kCache) plant.selection().cache = boost::make_shared<aps::CacheForOperationSelection>();
      std::size_t steps = 0;
      std::size_t whole = 0;
      if (!plant.run(steps, whole)) return;
      EXPECT_EQ(rows[r].whole ? steps : 0u, whole) << "row " << r << ", " << plant.describe();
    }
  }
}

}  // namespace

namespace {

// Counts how often its work is read, which a rule summing over the work
// order does for every operation of the order.
class CountedOperation : public algorithmtest::PlanUnitOperation {
 public:
  CountedOperation(const std::string& id, std::size_t& reads) : PlanUnitOperation(id), reads_(reads) {}
  const time_duration& getMaxProcessDur() const override {
    ++reads_;
    return work;
  }

 private:
  std::size_t& reads_;
};

// A rule whose value is a sum over the work order reads each operation's
// work about once per re-sort, however many operations of the order the
// placement re-keys: the sum is kept for the pass (and so is whether the
// order can be ranked), not taken again for every comparison.
TEST(OperationReSortProperty, ReKeyingSumsAWorkOrderOncePerPlacement) {
  constexpr int kOperations = 40;
  std::size_t reads = 0;
  auto order = boost::make_shared<aps::WorkOrder>();
  order->id = "W";
  auto unit = boost::make_shared<aps::PlanUnit>();
  unit->id = "U";
  order->planUnits.push_back(unit);
  std::list<aps::PlanUnit*> units{unit.get()};
  std::list<aps::Operation*> list;
  for (int n = 0; n < kOperations; ++n) {
    auto made = boost::make_shared<CountedOperation>("o" + std::to_string(n), reads);
    made->work = minutes(10 + n % 3);
    made->workOrder = order;
    made->planUnit = unit;
    unit->operations.push_back(made);
    list.push_back(made.get());
  }
  aps::DefaultOperationSelectStrategy selection;
  selection.init(boost::make_shared<aps::DirectionEnum::Type>(aps::DirectionEnum::Positive));
  selection.strategies.push_back(reSortRuleNamed("leftProcessDurForOperation"));
  aps::OperationSortParameter parameter(list, units);
  selection.sort(parameter);
  aps::OperationReSorter reSorter(selection, parameter);
  std::size_t most = 0;
  while (aps::Operation* next = selection.popOperation(list)) {
    reads = 0;
    reSorter.reSort(next);
    most = std::max(most, reads);
  }
  EXPECT_EQ(0u, reSorter.wholeReSorts());
  // Once for the pass's sum and once for its rankedness; every comparison
  // reads the kept sum.
  EXPECT_LE(most, 2u * kOperations);
}

}  // namespace
