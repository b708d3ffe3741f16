/*
 * Scores candidates by time spent: on processing, on setup and cleanup, or by the work already
 * planned on the main resource. Seconds are negated, so a shorter span gives the greater value.
 */
#include "algorithm/strategy/resource/ResourceCompareByDuration.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <vector>

#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/WorkSchedule.h"
#include "strategy/resource/CandidateValues.h"

namespace algorithm {

namespace {

using boost::posix_time::time_duration;

time_duration durationOf(const aps::OperationSchedule& candidate, aps::ScheduleTypeEnum::Type piece) {
  const aps::WorkSchedule* found = candidate.getSchedule(piece);
  return found ? found->getDur() : time_duration(0, 0, 0);
}

}  // namespace

double ResourceCompareByProcessDurMinimize::getCompareValue(const CompareParameter& parameter) const {
  const aps::WorkSchedule* process = parameter.schedule->getSchedule(aps::ScheduleTypeEnum::processSchedule);
  // A missing process piece must not look like a duration of zero, which would score best.
  if (!process) return kRanksLast;
  return -wholeSeconds(process->getDur());
}

double ResourceCompareBySwitchDurMinimize::getCompareValue(const CompareParameter& parameter) const {
  const aps::OperationSchedule& candidate = *parameter.schedule;
  // Here a missing piece does count as zero. A setup of 300 seconds and a cleanup of 120 give
  // -420.
  return -wholeSeconds(durationOf(candidate, aps::ScheduleTypeEnum::setupSchedule) +
                       durationOf(candidate, aps::ScheduleTypeEnum::cleanupSchedule));
}

double ResourceCompareByLoadBalance::getCompareValue(const CompareParameter& parameter) const {
  const aps::Solution* plan = planOf(*parameter.schedule);
  if (!plan || !plan->getSchedulesContainer()) return 0.0;
  // Adds up the durations of all planned schedules, so 3600 and 1800 seconds give -5400. An empty
  // plan scores the same as a missing one, zero.
  time_duration load(0, 0, 0);
  for (const aps::Schedule* planned : plan->getAllSchedules()) load = load + planned->getDur();
  return -wholeSeconds(load);
}

}  // namespace algorithm
