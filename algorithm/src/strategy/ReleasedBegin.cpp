/*
 * Refreshes the schedule's forward properties before reading the earliest begin, then keeps the
 * later time: a release at 10:00 turns a begin of 09:00 into 10:00.
 */
#include "strategy/ReleasedBegin.h"

#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/WorkSchedule.h"

namespace algorithm {

boost::posix_time::ptime releasedBegin(aps::OperationSchedule& schedule, const boost::posix_time::ptime& begin) {
  const aps::WorkSchedule* process = schedule.getSchedule(aps::ScheduleTypeEnum::processSchedule);
  if (!process || !schedule.getOperation()) return begin;
  schedule.updateForwardProperties();
  const boost::posix_time::ptime released = process->getEarlistBeginTime();
  // Special values such as not_a_date_time give no usable order, so begin stands.
  if (released.is_special() || begin.is_special()) return begin;
  return released > begin ? released : begin;
}

}  // namespace algorithm
