/*
 * Restricts the time of day at which a placement with a process part may begin. setBind reads the
 * ranges and turns them into windows, a sorted list without overlaps that the other methods
 * search, so it has to run before they are asked. testIncrease and increase give the same answer
 * from that list and record nothing, which is why the decreases have nothing to undo. For a
 * refused begin, getIllegalTimeSlot returns the gap between the windows around it.
 */
#include "algorithm/counters/OperationBoundaryForBeginTime.h"

#include <algorithm>

#include "algorithm/counters/CounterTimes.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/WorkSchedule.h"
#include "objweave/Binder.h"

namespace algorithm {

using boost::posix_time::ptime;
using boost::posix_time::time_duration;

void OperationBoundaryForBeginTime::BeginTimeRange::setBind(objweave::Binder* binder, bool) {
  binder->bind("timeBegin", timeBegin, nullptr);
  binder->bind("timeEnd", timeEnd, &timeBegin);
}

OperationBoundaryForBeginTime::OperationBoundaryForBeginTime() = default;
OperationBoundaryForBeginTime::~OperationBoundaryForBeginTime() = default;

void OperationBoundaryForBeginTime::setBind(objweave::Binder* binder, bool) {
  binder->bind("beginTimeRanges", beginTimeRanges, nullptr);
  // No window would refuse every begin and leave the search no gap to
  // skip: a configuration error, not a plan without these operations.
  if (beginTimeRanges.empty()) {
    throw objweave::ParseErrorException("beginTimeRanges", "is empty: no begin time would be admitted");
  }
  binder->bind("operationTags", operationTags);
  effectiveTime = counterSpan(DEFAULT_BEGIN_TIME, DEFAULT_END_TIME);
  std::stable_sort(beginTimeRanges.begin(), beginTimeRanges.end(),
                   [](const BeginTimeRange& a, const BeginTimeRange& b) { return a.timeEnd < b.timeEnd; });

  std::vector<Window> open;
  for (const BeginTimeRange& range : beginTimeRanges) {
    // A range that ends before it begins is dropped, not wrapped past midnight: 22:00 to 06:00
    // gives no window.
    if (range.timeBegin <= range.timeEnd) open.push_back({range.timeBegin, range.timeEnd});
  }
  std::sort(open.begin(), open.end(), [](const Window& a, const Window& b) { return a.begin < b.begin; });
  windows.clear();
  for (const Window& w : open) {
    // Touching ranges are merged as well as overlapping ones: 08:00-10:00, 09:00-12:00 and
    // 12:00-13:00 become 08:00-13:00. Taking the maximum matters when a range lies wholly inside
    // the one before it.
    if (!windows.empty() && w.begin <= windows.back().end) {
      windows.back().end = std::max(windows.back().end, w.end);
    } else {
      windows.push_back(w);
    }
  }
}

bool OperationBoundaryForBeginTime::isWorkWithThis(const aps::Operation* operation) const {
  // With no tag list bound the rule covers every operation, null included; a list that is bound
  // but empty covers none.
  if (!operationTags) return true;
  if (!operation) return false;
  for (const std::string& tag : *operationTags) {
    if (operation->hasTag(tag)) return true;
  }
  return false;
}

// Finds the first window that ends at or after t. The binary search is valid because the windows
// are disjoint and sorted, so their ends ascend along with their begins.
std::vector<OperationBoundaryForBeginTime::Window>::const_iterator OperationBoundaryForBeginTime::windowFrom(
    const time_duration& t) const {
  return std::lower_bound(windows.begin(), windows.end(), t,
                          [](const Window& w, const time_duration& at) { return w.end < at; });
}

bool OperationBoundaryForBeginTime::admits(const time_duration& t) const {
  const auto found = windowFrom(t);
  // Both edges belong to the window, so a begin exactly at its end is still admitted.
  return found != windows.end() && found->begin <= t;
}

bool OperationBoundaryForBeginTime::hasProcess(const aps::OperationSchedule* schedule) const {
  return schedule && schedule->getSchedule(aps::ScheduleTypeEnum::processSchedule);
}

bool OperationBoundaryForBeginTime::isNeedBeginTime(const aps::OperationSchedule* schedule, const Block& block) const {
  if (!hasProcess(schedule) || block.empty()) return true;
  return admits(block.beginTime().time_of_day());
}

bool OperationBoundaryForBeginTime::testIncrease(const aps::OperationSchedule* schedule, const Block& block) const {
  return isNeedBeginTime(schedule, block);
}

bool OperationBoundaryForBeginTime::increase(const aps::OperationSchedule* schedule, const Block& block) {
  return isNeedBeginTime(schedule, block);
}

bool OperationBoundaryForBeginTime::testDecrease(const aps::OperationSchedule*, const Block&) const { return true; }
bool OperationBoundaryForBeginTime::decrease(const aps::OperationSchedule*, const Block&) { return true; }

utility::TimeSlot OperationBoundaryForBeginTime::getIllegalTimeSlot(const aps::OperationSchedule* schedule,
                                                                    const Block& block) const {
  if (isNeedBeginTime(schedule, block)) {
    return counterSlot(boost::posix_time::not_a_date_time, boost::posix_time::not_a_date_time);
  }
  const ptime day(block.beginTime().date());
  const boost::gregorian::days one(1);
  // Every window reversed: nothing is ever admitted; a day at a time.
  if (windows.empty()) return counterSlot(day, day + one);
  // Take windows 08:00-10:00 and 13:00-15:00. A begin at 16:00 finds no window and gets 15:00 to
  // 08:00 the next day; 07:00 finds the first and gets 15:00 the day before to 08:00; 11:00 finds
  // the second and gets 10:00 to 13:00.
  const auto next = windowFrom(block.beginTime().time_of_day());
  if (next == windows.end()) return counterSlot(day + windows.back().end, day + one + windows.front().begin);
  if (next == windows.begin()) return counterSlot(day - one + windows.back().end, day + next->begin);
  return counterSlot(day + (next - 1)->end, day + next->begin);
}

}  // namespace algorithm
