/*
 * Limits how many placements may touch each shift window of a resource. Decoding in setBind builds
 * the windows from the resource's calendar, and the counting methods share them: counts decides
 * whether a schedule is relevant, and touched turns its block into a range of window indexes. A
 * schedule that is not counted passes the tests and changes nothing. increase does not look at the
 * limit, so callers need testIncrease first, whereas decrease runs its own test.
 */
#include "kernel/strategy/ShiftCounter.h"

#include <algorithm>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/WorkSchedule.h"
#include "objweave/Binder.h"

namespace kernel {

ShiftCounter::ShiftCounter() = default;
ShiftCounter::~ShiftCounter() = default;

void ShiftCounter::setBind(objweave::Binder* binder, bool decoding) {
  if (!decoding) {
    // Only the id survives binding; the windows come back from the calendar.
    if (resource) {
      std::string id = *resource;
      binder->bind("resource", id, nullptr);
    }
    // Decoding gives all windows the same maxCount, so the first one speaks for the rest; without
    // windows no limit is written.
    if (!windows.empty()) {
      std::uint64_t maxCount = windows.front().maxCount;
      binder->bind("maxCount", maxCount, nullptr);
    }
    binder->bind("maxProcessDur", maxProcessDur);
    return;
  }

  boost::shared_ptr<aps::Resource> counted;
  binder->bindForeginKey("resource", counted, nullptr);
  std::uint64_t maxCount = 0;
  binder->bind("maxCount", maxCount, nullptr);
  // Read through a keyed binding so that a bad text names its key.
  const boost::posix_time::time_duration absent(boost::posix_time::not_a_date_time);
  boost::posix_time::time_duration shortest = absent;
  binder->bind("maxProcessDur", shortest, &absent);
  if (!shortest.is_not_a_date_time()) maxProcessDur.reset(new boost::posix_time::time_duration(shortest));
  // Without a resource there is no calendar to read, so no windows are built here, whatever
  // maxCount says.
  if (!counted) return;
  resource.reset(new std::string(counted->resourceId));

  for (const utility::TimeSlotWithEfficiency& slot : counted->availableTimes.time_slots_) {
    if (!slot.shift) continue;
    // Successive slots of one shift are joined, so a break does not split the count: slots
    // 08:00-12:00 and 13:00-17:00 of the same shift give one window 08:00-17:00, and a placement
    // across both counts once. Slots without a shift do not interrupt the joining. The slots must
    // come in time order, since touched needs sorted windows.
    if (!windows.empty() && windows.back().shift == *slot.shift) {
      windows.back().end = slot.end_time_;
      continue;
    }
    ShiftCounterData window;
    window.begin = slot.begin_time_;
    window.end = slot.end_time_;
    window.shift = *slot.shift;
    window.maxCount = maxCount;
    windows.push_back(window);
  }
  if (!windows.empty()) {
    effectiveTime = utility::TimeBlockV2<utility::TimeSlot>(windows.front().begin, windows.back().end, 1);
  }
}

// Without a resource even a null operation is accepted; otherwise one candidate resource with the
// right id is enough.
bool ShiftCounter::isWorkWithThis(const aps::Operation* operation) const {
  if (!resource) return true;
  if (!operation) return false;
  for (const auto& candidate : operation->getAllCandidateResources()) {
    if (!candidate) continue;
    const boost::shared_ptr<aps::Resource>& r = candidate->resource();
    if (r && r->resourceId == *resource) return true;
  }
  return false;
}

bool ShiftCounter::counts(const aps::OperationSchedule* schedule) const {
  if (!resource && !maxProcessDur) return true;
  if (!schedule) return false;
  // Stricter than isWorkWithThis: the resource must be the main one of this placement, not just
  // one of the operation's candidates.
  if (resource) {
    if (!schedule->getCandidateResources()) return false;
    const auto& main = schedule->mainResource();
    const boost::shared_ptr<aps::Resource> r = main ? main->resource() : boost::shared_ptr<aps::Resource>();
    if (!r || r->resourceId != *resource) return false;
  }
  if (maxProcessDur) {
    const aps::WorkSchedule* process = schedule->getSchedule(aps::ScheduleTypeEnum::processSchedule);
    if (!process) return false;
    const boost::posix_time::time_duration dur = process->getDur();
    // maxProcessDur acts as a lower bound: with two hours set, a 90-minute process is not counted
    // and one of exactly two hours is. If either duration is undefined the schedule is counted.
    if (dur.is_not_a_date_time() || maxProcessDur->is_not_a_date_time()) return true;
    if (dur < *maxProcessDur) return false;
  }
  return true;
}

// Returns a half-open index range: from the first window ending at or after the block's begin, up
// to the first one that does not start before its end. For a block 16:00-18:00, a window
// 08:00-16:00 is in the range and one starting at 18:00 is not. An empty block touches nothing.
std::pair<std::size_t, std::size_t> ShiftCounter::touched(const Block& block) const {
  if (block.empty()) return {0, 0};
  const boost::posix_time::ptime& begin = block.beginTime();
  const boost::posix_time::ptime& end = block.endTime();
  auto first = std::lower_bound(windows.begin(), windows.end(), begin,
                                [](const ShiftCounterData& w, const boost::posix_time::ptime& t) { return w.end < t; });
  auto last = first;
  while (last != windows.end() && last->begin < end) ++last;
  return {static_cast<std::size_t>(first - windows.begin()), static_cast<std::size_t>(last - windows.begin())};
}

bool ShiftCounter::testIncrease(const aps::OperationSchedule* schedule, const Block& block) const {
  if (!counts(schedule)) return true;
  const auto range = touched(block);
  for (std::size_t i = range.first; i < range.second; ++i) {
    // A single full window refuses the whole block, and a maxCount of 0 refuses any counted block
    // that touches a window.
    if (windows[i].count >= windows[i].maxCount) return false;
  }
  return true;
}

bool ShiftCounter::increase(const aps::OperationSchedule* schedule, const Block& block) {
  if (!counts(schedule)) return true;
  const auto range = touched(block);
  for (std::size_t i = range.first; i < range.second; ++i) ++windows[i].count;
  return true;
}

bool ShiftCounter::testDecrease(const aps::OperationSchedule* schedule, const Block& block) const {
  if (!counts(schedule)) return true;
  const auto range = touched(block);
  for (std::size_t i = range.first; i < range.second; ++i) {
    if (windows[i].count == 0) return false;
  }
  return true;
}

// Pass the block used for the matching increase, while the schedule still has the same main
// resource and process duration. counts is judged afresh here, so a change in between can make
// this return true without lowering anything.
bool ShiftCounter::decrease(const aps::OperationSchedule* schedule, const Block& block) {
  if (!counts(schedule)) return true;
  // A window at zero means the placement was never counted there; taking
  // one off would wrap the count to its largest value.
  if (!testDecrease(schedule, block)) return false;
  const auto range = touched(block);
  for (std::size_t i = range.first; i < range.second; ++i) --windows[i].count;
  return true;
}

// Applies the same condition as testIncrease and returns the first full window in its whole
// length, not just its overlap with the block. A default slot means that no touched window is full
// or the schedule is not counted.
utility::TimeSlot ShiftCounter::getIllegalTimeSlot(const aps::OperationSchedule* schedule, const Block& block) const {
  if (counts(schedule)) {
    const auto range = touched(block);
    for (std::size_t i = range.first; i < range.second; ++i) {
      const ShiftCounterData& w = windows[i];
      if (w.count >= w.maxCount) {
        return utility::TimeSlot(w.begin, w.end, 1, true, boost::shared_ptr<std::string>(),
                                 boost::posix_time::time_duration(0, 0, 0), boost::shared_ptr<utility::TimeSlot>());
      }
    }
  }
  return utility::TimeSlot();
}

}  // namespace kernel
