/*
 * Turns points in time into scores by measuring whole seconds back from a reference, so that an
 * earlier time gives a larger value. The scores differ in the point they measure: the candidate's
 * begin, the end of its process piece, or the end of everything in its plan. Cases without a time
 * to measure take the constants that rank first or last.
 */
#include "algorithm/strategy/resource/ResourceCompareByTime.h"

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/optional.hpp>

#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/WorkSchedule.h"
#include "strategy/resource/CandidateValues.h"

namespace algorithm {

namespace {

using boost::posix_time::ptime;

// The seconds that the end of the candidate's plan lies before `reference`;
// an empty plan ranks first.
double planEndBefore(const ptime& reference, const aps::OperationSchedule& candidate) {
  const aps::Solution* plan = planOf(candidate);
  const boost::optional<ptime> end = plan ? plan->getSchedulesEnd() : boost::none;
  if (!end) return kRanksFirst;
  // A plan ending at 10:00:00 against a reference of 12:00:00 gives 7200.
  return wholeSeconds(reference - *end);
}

}  // namespace

// The reference is read from the clock once per object. Only values from the same object can be
// compared, as another object may have been built at a different second.
ResourceCompareByEarliestAvailable::ResourceCompareByEarliestAvailable()
    : reference(boost::posix_time::second_clock::local_time() + boost::gregorian::years(100)) {}

double ResourceCompareByEarliestAvailable::getCompareValue(const CompareParameter& parameter) const {
  const aps::OperationSchedule& candidate = *parameter.schedule;
  // A candidate without an operation has no begin of its own to offer, so the end of its plan
  // stands in.
  if (candidate.getOperation()) return wholeSeconds(reference - candidate.beginTime());
  return planEndBefore(reference, candidate);
}

ResourceCompareByEndTime::ResourceCompareByEndTime()
    : reference(boost::gregorian::date(9999, 1, 1), boost::posix_time::time_duration(0, 0, 0)) {}

double ResourceCompareByEndTime::getCompareValue(const CompareParameter& parameter) const {
  // Only the process piece counts; a cleanup after it does not delay the end seen here.
  const aps::WorkSchedule* process = parameter.schedule->getSchedule(aps::ScheduleTypeEnum::processSchedule);
  if (!process) return kRanksLast;
  return wholeSeconds(reference - process->endTime());
}

double ResourceCompareByEarlistForAssignedSchedules::getCompareValue(const CompareParameter& parameter) const {
  // Plans ending after 1970 give negative values, which still rank the earlier end higher: one day
  // after the epoch gives -86400, two days -172800.
  static const ptime kEpoch(boost::gregorian::date(1970, 1, 1));
  return planEndBefore(kEpoch, *parameter.schedule);
}

}  // namespace algorithm
