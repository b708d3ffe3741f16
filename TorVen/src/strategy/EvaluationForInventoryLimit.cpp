/*
 * Penalizes placing an operation where the stock around a limited resource would exceed a
 * configured maximum. Limits are read from a separate JSON file while the configuration is
 * decoded; each names a set of resources and a series of time windows with a maximum. To score an
 * operation, the first limit that covers one of its scheduled resources is picked, and that
 * resource's plan is walked in step with the windows, adding up produced and consumed quantities.
 * The walk ends shortly after the operation itself, and the excess found there is returned as a
 * negative score.
 */
#include "torven/strategy/EvaluationForInventoryLimit.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/make_shared.hpp>

#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/ScheduleTypeEnum.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/TimeBlock4FixedDur.h"
#include "kernel/obj/WorkSchedule.h"
#include "kernel/schedulesContainer/ScheduleOrder.h"
#include "objweave/Binder.h"
#include "objweave/JsonBind.h"
#include "strategy/RegistrationGroups.h"

namespace torven {

using boost::posix_time::ptime;
using boost::posix_time::time_duration;
// These aliases also serve as the class names in the setBind definitions below.
typedef EvaluationForInventoryLimit::InventoryLimit Limit;
typedef Limit::InnerInventoryLimit Window;

namespace {

const char* const kLimitFile = "input/inventoryLimit.json";

// The factor of an excess found after the operation: whole seconds from its
// end to the window's end, as a 32-bit count, at least 1. An unbounded or
// unknown distance counts as the largest tick's seconds, truncated.
double secondsFactor(const ptime& operationEnd, const ptime& windowEnd) {
  const time_duration distance = windowEnd - operationEnd;
  constexpr std::int32_t kUnbounded = 2077252342;
  std::int32_t seconds;
  // Special distances are sorted out first because they hold no usable tick count. A window end
  // infinitely far in the past becomes 1, the smallest factor.
  if (distance.is_neg_infinity()) {
    seconds = 1;
  } else if (distance.is_special()) {
    seconds = kUnbounded;
  } else {
    // Fractions of a second are dropped: 90.5 s gives 90. A window that ended 10 s before the
    // operation gives -10, which the maximum below raises to 1.
    seconds = static_cast<std::int32_t>(distance.total_microseconds() / 1000000);
  }
  return static_cast<double>(std::max<std::int32_t>(seconds, 1));
}

// An operation without a product counts as not finished, so getInventoryScore adds its quantity to
// the stock instead of subtracting it.
bool isFinishedProduct(const aps::Operation* operation) {
  const boost::shared_ptr<aps::Product> product = operation->getWorkOrderProduct();
  return product && product->type == aps::Product::TypeEnum::FinishedProduct;
}

}  // namespace

void Window::setBind(objweave::Binder* binder, bool) {
  binder->bind("maxInventory", maxInventory, nullptr);
  binder->bind("timeBegin", timeBegin, nullptr);
  binder->bind("timeEnd", timeEnd, nullptr);
}

// Decoding also puts the windows in the order that the binary search in getInventoryScore depends
// on. When not decoding, the list is left as it is.
void Limit::setBind(objweave::Binder* binder, bool decoding) {
  binder->bind("resources", resources, nullptr);
  binder->bind("inventoryLimits", windows, nullptr);
  if (!decoding) return;
  // Ordered by begin, then by end; windows equal in both keep the order they were read in.
  std::stable_sort(windows.begin(), windows.end(), [](const Window& a, const Window& b) {
    return a.timeBegin != b.timeBegin ? a.timeBegin < b.timeBegin : a.timeEnd < b.timeEnd;
  });
  // The leading window takes its end from the first configured one, so an empty list must leave
  // before front() is called.
  if (windows.empty()) return;
  // Put in front after the sort, this window spans from 1990 up to the first configured begin with
  // a maximum of 100000.
  Window leading;
  leading.timeBegin = ptime(boost::gregorian::date(1990, 1, 1), time_duration(1, 1, 1));
  leading.timeEnd = windows.front().timeBegin;
  leading.maxInventory = 100000;
  windows.insert(windows.begin(), leading);
}

void EvaluationForInventoryLimit::setBind(objweave::Binder* binder, bool decoding) {
  aps::IEvaluationFunctionWithWeight::setBind(binder, decoding);
  if (!decoding) return;
  // A reader of its own: the file is strict whatever the configuration's
  // leniency.
  objweave::JsonBind reader;
  // The decoded vector is owned here, so it is released even if building the shared limits throws.
  const std::unique_ptr<std::vector<Limit>> read(reader.decodeFile<std::vector<Limit>>(kLimitFile));
  std::vector<boost::shared_ptr<Limit>> decoded;
  decoded.reserve(read->size());
  for (Limit& limit : *read) decoded.push_back(boost::make_shared<Limit>(std::move(limit)));
  // Swapped in only once the whole file has been converted, so an exception on the way leaves the
  // previous limits untouched.
  limits.swap(decoded);
}

// The first limit with a matching resource decides alone, even when its score is zero; later
// limits are not consulted. The excess is negated so that more overstock means a lower score. An
// unplaced operation, or one that no limit covers, scores 0.0.
double EvaluationForInventoryLimit::getScoreWithoutWeight(const aps::Operation* operation,
                                                          const aps::ApsContext*) const {
  const aps::OperationSchedule* schedule = operation->getSchedule().get();
  if (limits.empty() || !schedule) return 0.0;
  for (const boost::shared_ptr<Limit>& limit : limits) {
    if (const aps::CandidateResource* resource = getLimitResource(schedule, limit.get())) {
      return -getInventoryScore(operation, resource, limit.get(), schedule->beginTime());
    }
  }
  return 0.0;
}

const aps::CandidateResource* EvaluationForInventoryLimit::getLimitResource(const aps::OperationSchedule* schedule,
                                                                            const Limit* limit) const {
  if (!schedule->getCandidateResources()) return nullptr;
  for (const auto& candidate : schedule->getCandidateResources()->getAllResources()) {
    const aps::Resource* resource = candidate ? candidate->resource().get() : nullptr;
    if (resource && limit->resources.count(resource->resourceId) != 0) return candidate.get();
  }
  return nullptr;
}

// Returns the excess as a number of zero or more, which the caller negates. The operation must
// have a schedule, as it is dereferenced without a check; getScoreWithoutWeight makes sure of
// that.
double EvaluationForInventoryLimit::getInventoryScore(const aps::Operation* operation,
                                                      const aps::CandidateResource* candidate, const Limit* limit,
                                                      const ptime& t) const {
  const std::vector<Window>& windows = limit->windows;
  // Finds the first window that begins at or after t. A t later than the last window's begin finds
  // none and scores 0.0.
  auto window = std::lower_bound(windows.begin(), windows.end(), t,
                                 [](const Window& w, const ptime& time) { return w.timeBegin < time; });
  const aps::Resource* resource = candidate->resource().get();
  if (window == windows.end() || !resource || !resource->getCurentSolution()) return 0.0;
  const std::vector<aps::Schedule*>& plan = resource->getCurentSolution()->getAllSchedules();
  // A binary search too, so the plan has to be in the order this comparator expects.
  auto it = std::upper_bound(plan.begin(), plan.end(), window->timeBegin, aps::ScheduleCompEndTimeLessWithTime());

  const aps::OperationSchedule* own = operation->getSchedule().get();
  const aps::WorkSchedule* ownProcess = own->getSchedule(aps::ScheduleTypeEnum::processSchedule);
  const ptime ownProcessEnd = ownProcess ? ownProcess->endTime() : own->endTime();
  double inventory = 0.0;
  double pending = 0.0;
  bool passed = false;
  // Reads the window through a reference, so it may be called only while window is not at the end;
  // its calls all sit inside the loop.
  const auto excess = [&] { return inventory > window->maxInventory ? inventory - window->maxInventory : 0.0; };
  while (window != windows.end() && it != plan.end()) {
    const aps::Schedule* schedule = *it;
    if (schedule->type() != aps::ScheduleTypeEnum::processSchedule) {
      ++it;
      continue;
    }
    const aps::Operation* producer = schedule->getOperation();
    const bool finished = isFinishedProduct(producer);
    // Reached at the first processing entry after the operation, with the stock already too high.
    // If that entry makes a finished product and begins by the window's end, there is no penalty.
    // Otherwise the excess is weighted by the time left in the window: a stock of 130 against a
    // maximum of 100, with 60 s left, gives 30 * 60 = 1800.
    if (passed && inventory > window->maxInventory) {
      if (finished && schedule->beginTime() <= window->timeEnd) return 0.0;
      return excess() * secondsFactor(own->endTime(), window->timeEnd);
    }
    if (schedule->beginTime() < window->timeEnd) {
      // Before the operation is passed, an entry counts with what it completes by the window's
      // end. The entry after it counts only with what is done when the operation's own processing
      // ends.
      const double quantity = getProcessedQuantity(schedule, passed ? ownProcessEnd : window->timeEnd);
      inventory += finished ? -quantity : quantity;
      // The part of an entry that falls beyond the window's end is kept for the next window.
      if (quantity != producer->getQuantity()) pending = producer->getQuantity() - quantity;
      if (passed) return excess();
      // Set after the return above, so the operation's own entry is added to the stock and the
      // next processing entry settles the score.
      passed = producer == operation;
      ++it;
    } else {
      if (passed) return excess();
      // The entry begins at or after the window's end, so the walk moves to the next window and
      // looks at the same entry again. The stock carried over is capped at the old window's
      // maximum: 80 with 30 pending and a maximum of 100 carries 100, not 110.
      inventory = std::min(window->maxInventory, inventory + pending);
      pending = 0.0;
      ++window;
    }
  }
  return 0.0;
}

// The share of the quantity finished by the given time, in proportion to working seconds. With
// 3600 s of work in total, 900 s of it before the cut and a quantity of 40, the result is 10. The
// full quantity is returned once the time reaches the schedule's end.
double EvaluationForInventoryLimit::getProcessedQuantity(const aps::Schedule* schedule, const ptime& until) const {
  const double quantity = schedule->getOperation()->getQuantity();
  if (!(until < schedule->endTime())) return quantity;
  const boost::shared_ptr<aps::TimeBlock4FixedDur> time = schedule->getTimeBlock();
  if (!time || time->getTimeBlock().empty()) return 0.0;
  aps::TimeBlock4FixedDur::Block block = time->getTimeBlock();
  // Has to be measured before removeSlot shortens the block, as it is the divisor below.
  const std::int64_t total = block.getTotalDur().total_microseconds() / 1000000;
  if (!(block.beginTime() < until)) return 0.0;
  if (until < block.endTime()) block.removeSlot(until, block.endTime(), 1);
  const std::int64_t done = block.getTotalDur().total_microseconds() / 1000000;
  // Under one second of work: nothing counts until the cut reaches the end.
  if (total <= 0) return 0.0;
  // Both counts are integers, so without the casts a partly done schedule would divide to zero.
  return static_cast<double>(done) / static_cast<double>(total) * quantity;
}

void registerEvaluationFunctionStrategies() {
  aps::RegistersManager::regist<EvaluationForInventoryLimit>(aps::RegistersKey::EVALUATION_FUNCTION_STRATEGY);
}

}  // namespace torven
