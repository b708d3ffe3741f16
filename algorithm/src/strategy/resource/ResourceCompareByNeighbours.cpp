/*
 * Scores a candidate placement against what already stands in the plan of its resource. One score
 * looks at the sale orders of the adjacent entries, one at entries making the same product, and
 * one at how far the candidate's establishment lies from the average earlier that day. Each starts
 * from the candidate in the parameter, reaches its plan through planOf, and gives a fixed value
 * when the plan or the data it compares is missing. The first two bisect the plan's entry vector
 * and so depend on its time order; the last walks it from end to end.
 */
#include "algorithm/strategy/resource/ResourceCompareByNeighbours.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/schedulesContainer/ScheduleOrder.h"
#include "objweave/Binder.h"
#include "strategy/resource/CandidateValues.h"

namespace algorithm {

namespace {

typedef std::vector<aps::Schedule*> Entries;

// The entries before and after the candidate's place; null where there is
// none. Bisection over the plan's own vector: no copy per value.
struct Neighbours {
  const aps::Schedule* before = nullptr;
  const aps::Schedule* after = nullptr;
};

// The bisection needs the entries sorted by begin time and stops at the first one that does not
// begin before the candidate. That position counts as the candidate's own place, so the result is
// the entry on either side of it and never the entry at it.
Neighbours neighboursOf(const aps::OperationSchedule& candidate, const aps::Solution& plan) {
  const Entries& entries = plan.getAllSchedules();
  const auto at = std::lower_bound(entries.begin(), entries.end(), &candidate, aps::ScheduleCompBeginTimeLess());
  Neighbours found;
  if (at != entries.begin()) found.before = *(at - 1);
  // The end test comes first because at + 1 may not be formed from the end iterator.
  if (at != entries.end() && at + 1 != entries.end()) found.after = *(at + 1);
  return found;
}

// Returns a bare pointer and takes no share in the work order, so it is for use within one
// comparison only.
const aps::WorkOrder* neighbourWorkOrderOf(const aps::Operation* operation) {
  return operation ? operation->getWorkOrder().get() : nullptr;
}

const aps::Product* neighbourProductOf(const aps::Operation* operation) {
  return operation ? operation->getWorkOrderProduct().get() : nullptr;
}

// A missing entry, operation or work order answers false, so a gap in the plan is not taken for a
// foreign sale order.
bool otherSaleOrder(const aps::Schedule* entry, const std::string& code) {
  const aps::WorkOrder* order = entry ? neighbourWorkOrderOf(entry->getOperation()) : nullptr;
  return order && order->saleOrderCode != code;
}

bool sameProduct(const aps::Operation* operation, const std::string& productId) {
  const aps::Product* product = neighbourProductOf(operation);
  return product && product->productId == productId;
}

}  // namespace

// Starts from 2.0 and takes off 1.0 for each neighbour of another sale order. With S1 before, S2
// after and a candidate of S1 the value is 1.0; at the edge of a plan the absent side costs
// nothing. A candidate without work order or plan also gets 2.0.
double ResourceCompareBySameOrder::getCompareValue(const CompareParameter& parameter) const {
  const aps::OperationSchedule& candidate = *parameter.schedule;
  const aps::WorkOrder* order = neighbourWorkOrderOf(candidate.getOperation());
  const aps::Solution* plan = planOf(candidate);
  if (!order || !plan) return 2.0;
  const Neighbours near = neighboursOf(candidate, *plan);
  double value = 2.0;
  if (otherSaleOrder(near.before, order->saleOrderCode)) value -= 1.0;
  if (otherSaleOrder(near.after, order->saleOrderCode)) value -= 1.0;
  return value;
}

// Without a search range only the two adjacent entries count, giving 0.0, 1.0 or 2.0. With a range
// the value is the number of distinct operations of the same product around the candidate, which
// has no such upper limit.
double ResourceCompareBySameProduct::getCompareValue(const CompareParameter& parameter) const {
  const aps::OperationSchedule& candidate = *parameter.schedule;
  const aps::Product* product = neighbourProductOf(candidate.getOperation());
  const aps::Solution* plan = planOf(candidate);
  if (!product || !plan) return 0.0;
  const std::string& productId = product->productId;

  if (!searchRangeOnResource) {
    const Neighbours near = neighboursOf(candidate, *plan);
    double value = 0.0;
    if (near.before && sameProduct(near.before->getOperation(), productId)) value += 1.0;
    if (near.after && sameProduct(near.after->getOperation(), productId)) value += 1.0;
    return value;
  }

  // The window reaches the range to both sides of the candidate: 10:00 to 11:00 with a range of
  // one hour looks at 09:00 to 12:00.
  const boost::posix_time::ptime lo = candidate.beginTime() - *searchRangeOnResource;
  const boost::posix_time::ptime hi = candidate.endTime() + *searchRangeOnResource;
  const Entries& entries = plan->getAllSchedules();
  // Setup, process and cleanup of one operation are separate entries: an
  // operation counts once.
  std::unordered_set<const aps::Operation*> counted;
  // Bisecting by end time finds where the window starts and relies on the ends ascending along
  // with the begins. The loop may stop at the first begin after hi because later entries begin no
  // earlier; an entry beginning exactly at hi is still looked at.
  for (auto it = std::lower_bound(entries.begin(), entries.end(), lo, aps::ScheduleCompEndTimeLessWithTime());
       it != entries.end() && !((*it)->beginTime() > hi); ++it) {
    const aps::Operation* operation = (*it)->getOperation();
    if (operation && sameProduct(operation, productId)) counted.insert(operation);
  }
  return static_cast<double>(counted.size());
}

void ResourceCompareBySameProduct::setBind(objweave::Binder* binder, bool decoding) {
  binder->bind("searchRangeOnResource", searchRangeOnResource);
  aps::ResourceCompareStrategy::setBind(binder, decoding);
}

// Compares the candidate's establishment with the average over the entries that ended earlier on
// the day it begins, and turns the relative deviation into 0.0, -1.0, -2.0 or -3.0. Entries of 10,
// 10 and 13 average 11; a candidate of 12 deviates by 1/11, about 0.09, and gets -1.0.
double ResourceCompareByEstablishmentBalance::getCompareValue(const CompareParameter& parameter) const {
  const aps::OperationSchedule& candidate = *parameter.schedule;
  const aps::CandidateResourceImpl* record = mainRecordOf(candidate);
  const aps::Solution* plan = planOf(candidate);
  if (!record || !plan) return 0.0;
  const boost::posix_time::ptime begin = candidate.beginTime();
  const boost::posix_time::ptime dayStart(begin.date());
  // 64 bits: a long day of large crews must not overflow the sum.
  std::int64_t sum = 0;
  std::int64_t count = 0;
  for (const aps::Schedule* entry : plan->getAllSchedules()) {
    const boost::posix_time::ptime& end = entry->endTime();
    // The day is judged by the end: an entry that began yesterday and ended after midnight counts,
    // one ending exactly at the candidate's begin does not.
    if (end < dayStart || !(end < begin)) continue;
    const boost::shared_ptr<aps::OperationSchedule> owner = entry->getOperationSchedule();
    const aps::CandidateResourceImpl* staffed = owner ? mainRecordOf(*owner) : nullptr;
    if (!staffed) continue;
    sum += staffed->establishment;
    // Counts entries and not operations, so an operation with several entries weighs in once for
    // each.
    ++count;
  }
  const std::int64_t own = record->establishment;
  // Integer division drops the fraction, so 7 over 2 entries averages 3. With no earlier entry the
  // candidate is its own average, and a non-zero establishment then deviates by nothing.
  const std::int64_t average = count ? sum / count : own;
  // Nothing deviates from an average of zero by a measurable share.
  if (average == 0) return -3.0;
  const double deviation = std::abs(static_cast<double>(average - own)) / static_cast<double>(average);
  // The upper bounds are exclusive: an average of 100 against 95 deviates by exactly 0.05 and
  // falls to -1.0.
  if (deviation < 0.05) return 0.0;
  if (deviation < 0.1) return -1.0;
  if (deviation < 0.15) return -2.0;
  return -3.0;
}

}  // namespace algorithm
