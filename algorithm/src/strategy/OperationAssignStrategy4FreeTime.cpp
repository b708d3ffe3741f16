/*
 * Starts the search for a slot at the edge of the window that the direction works from, the begin
 * going forward and the end otherwise, and passes the window's end along in both cases.
 */
#include "algorithm/strategy/OperationAssignStrategy4FreeTime.h"

#include <boost/assert.hpp>

#include "kernel/obj/OperationSchedule.h"
#include "kernel/strategy/OperationAssignParameter.h"

namespace algorithm {

OperationAssignStrategy4FreeTime::OperationAssignStrategy4FreeTime(
    boost::shared_ptr<aps::DirectionEnum::Type> direction) {
  init(std::move(direction));
}

bool OperationAssignStrategy4FreeTime::assign(aps::OperationAssignParameter& parameter) const {
  auto* operation_schedule = dynamic_cast<aps::OperationSchedule*>(parameter.schedule);
  BOOST_ASSERT(operation_schedule);
  const boost::posix_time::ptime& reference = isForward() ? parameter.beginTime : parameter.endTime;
  return search(operation_schedule, parameter.candidateResources.get(), reference, parameter.endTime);
}

}  // namespace algorithm
