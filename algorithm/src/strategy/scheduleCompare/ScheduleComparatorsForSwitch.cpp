/*
 * Prefers the candidate that costs less changing over, measured either as total changeover time or
 * as the number of cleanings. Both comparators look up the changeovers around each candidate with
 * changeoversAround; the cleaning count also reads the candidate's own setup and cleanup pieces.
 * The result is 0 when the first is cheaper, 1 when the second is and 2 when neither is or a
 * candidate is missing. The time comparison can be limited to candidates that begin close
 * together.
 */
#include "algorithm/strategy/scheduleCompare/ScheduleComparatorsForSwitch.h"

#include <boost/optional.hpp>
#include <json/value.h>

#include "algorithm/QuexalKeys.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/WorkSchedule.h"
#include "objweave/Binder.h"
#include "strategy/scheduleCompare/ChangeoverLookup.h"

namespace algorithm {

namespace {

using boost::posix_time::time_duration;

const char kCleaning[] = "CLEANING_DISINFECTION";

// Repeated entries count each time, so a list naming the cleaning twice gives 2. Anything that is
// not an array gives 0, which covers a missing category.
int cleaningsIn(const Json::Value& categories) {
  if (!categories.isArray()) return 0;
  int count = 0;
  for (const Json::Value& category : categories) {
    if (category.isString() && category.asString() == kCleaning) ++count;
  }
  return count;
}

int cleaningsOfPiece(const aps::OperationSchedule& candidate, aps::ScheduleTypeEnum::Type type) {
  const aps::WorkSchedule* piece = candidate.getSchedule(type);
  return piece ? cleaningsIn(piece->getExtra(Quexal::KEY_CHANGE_CATEGORY)) : 0;
}

// The cleanings the candidate brings: the changeover that prepares it after
// its previous neighbour, and its own cleanup and setup pieces.
int cleaningsOf(const aps::OperationSchedule& candidate, const aps::SwitchDur& fallback) {
  const boost::optional<aps::SwitchDur::NeighborSchedule> around = changeoversAround(candidate, fallback);
  int count = 0;
  if (around) {
    // Only the first part of the previous side is read; the changeover towards the next neighbour
    // adds nothing here.
    const Json::Value& before = around->prev.firstJson;
    // Looking up a key is only valid on an object or null, hence the check. A key that is absent
    // yields null, which counts as 0.
    if (before.isObject()) count += cleaningsIn(before[Quexal::KEY_CHANGE_CATEGORY]);
  }
  return count + cleaningsOfPiece(candidate, aps::ScheduleTypeEnum::cleanupSchedule) +
         cleaningsOfPiece(candidate, aps::ScheduleTypeEnum::setupSchedule);
}

bool hasPieces(const aps::OperationSchedule& candidate) {
  return candidate.getSchedule(aps::ScheduleTypeEnum::setupSchedule) ||
         candidate.getSchedule(aps::ScheduleTypeEnum::processSchedule) ||
         candidate.getSchedule(aps::ScheduleTypeEnum::cleanupSchedule);
}

// How far apart the two begin; none where either has no piece yet (a trial
// an operation selection ranks before it places anything), whose begin the
// tolerance cannot measure.
boost::optional<time_duration> beginDistance(const aps::OperationSchedule& a, const aps::OperationSchedule& b) {
  if (!hasPieces(a) || !hasPieces(b)) return boost::none;
  // The sign is dropped so that the order of the two candidates does not affect the tolerance.
  const time_duration d = a.beginTime() - b.beginTime();
  return d.is_negative() ? d.invert_sign() : d;
}

}  // namespace

int ScheduleComparatorForSwitchDurMinimize::compare(const aps::ScheduleComparatorParameter& parameter) const {
  if (!parameter.first || !parameter.second) return 2;
  if (toleranceDur) {
    const boost::optional<time_duration> apart = beginDistance(*parameter.first, *parameter.second);
    // Beyond the tolerance the candidates tie without any lookup: with 15 minutes allowed, begins
    // 20 minutes apart give 2, while exactly 15 are still compared. No measurable distance also
    // goes on to the comparison.
    if (apart && *toleranceDur < *apart) return 2;
  }
  // Built once per thread and then shared by the calls on it; used for resources without tables of
  // their own to ask.
  static thread_local const aps::SwitchDur fallback(false);
  // Each answer is summed before the second lookup refills the thread's record.
  const time_duration a = totalChangeover(changeoversAround(*parameter.first, fallback));
  const time_duration b = totalChangeover(changeoversAround(*parameter.second, fallback));
  if (a < b) return 0;
  if (a == b) return 2;
  return 1;
}

void ScheduleComparatorForSwitchDurMinimize::setBind(objweave::Binder* binder, bool) {
  const int one = 1;
  binder->bind("toleranceDur", toleranceDur);
  binder->bind("priority", priority, &one);
}

// Compares counts of cleanings and not their length: one long cleaning goes ahead of two short
// ones.
int ScheduleComparatorForResourceTagMinimize::compare(const aps::ScheduleComparatorParameter& parameter) const {
  if (!parameter.first || !parameter.second) return 2;
  static thread_local const aps::SwitchDur fallback(false);
  const int a = cleaningsOf(*parameter.first, fallback);
  const int b = cleaningsOf(*parameter.second, fallback);
  if (a == b) return 2;
  return a < b ? 0 : 1;
}

void ScheduleComparatorForResourceTagMinimize::setBind(objweave::Binder* binder, bool) {
  const int one = 1;
  binder->bind("priority", priority, &one);
}

}  // namespace algorithm
