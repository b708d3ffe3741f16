#pragma once

#include <boost/shared_ptr.hpp>

#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"

namespace algorithm {

// Whether the operation's placement stands on `resource`: the resource's
// plan took it. A placement the plan turned away keeps its schedule with
// no resource.
inline bool placedOn(const aps::Operation& operation, const aps::Resource& resource) {
  const boost::shared_ptr<aps::OperationSchedule>& schedule = operation.getSchedule();
  return schedule && schedule->getAssignedResources().count(const_cast<aps::Resource*>(&resource)) != 0;
}

}  // namespace algorithm
