/*
 * Checks that the process piece of an operation lies between the operation's earliest start and
 * latest end, both bounds included. Special times are first mapped onto one integer line, so that
 * they compare in a fixed order. An operation without a schedule or process piece passes.
 */
#include "algorithm/strategies/postProcessors/TimeBoundaryValidator.h"

#include <cstdint>
#include <limits>

#include <json/value.h>

#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/WorkSchedule.h"

namespace algorithm {

namespace {

// An instant as a point of the signed tick line: minus infinity first, then
// every real instant, then not-a-date-time, then plus infinity.
std::int64_t ticks(const boost::posix_time::ptime& t) {
  if (t.is_neg_infinity()) return std::numeric_limits<std::int64_t>::min();
  if (t.is_pos_infinity()) return std::numeric_limits<std::int64_t>::max();
  // Just below plus infinity, so an unset latest end limits no real end.
  if (t.is_not_a_date_time()) return std::numeric_limits<std::int64_t>::max() - 1;
  static const boost::posix_time::ptime origin(boost::gregorian::date(1400, 1, 1));
  return (t - origin).ticks();
}

}  // namespace

kernel::ProcessStatus TimeBoundaryValidator::process(const Parameter& parameter) {
  aps::Operation* operation = parameter.splitted.get();
  if (!operation) return kernel::Accepted;
  const boost::shared_ptr<aps::OperationSchedule>& schedule = operation->getSchedule();
  if (!schedule) return kernel::Accepted;
  const aps::WorkSchedule* piece = schedule->getSchedule(aps::ScheduleTypeEnum::processSchedule);
  if (!piece) return kernel::Accepted;
  // Touching a bound passes: an end at 18:00 meets a latest end of 18:00.
  if (ticks(piece->beginTime()) >= ticks(operation->getEarliestStart()) &&
      ticks(operation->getLatestEnd()) >= ticks(piece->endTime())) {
    return kernel::Accepted;
  }
  // The reasons list is optional; without it the caller learns only the status.
  if (parameter.failedReasons) {
    Json::Value reason =
        aps::Operation::getFailedReasons("TIME_BOUNDARY_ERROR", parameter.mainResource, schedule->toolResources());
    reason["scheduleInfo"] = schedule->dump();
    parameter.failedReasons->append(reason);
  }
  return kernel::Rejected;
}

}  // namespace algorithm
