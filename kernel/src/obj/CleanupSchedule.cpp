/*
 * Copies itself through cloneAs as its own kind and returns the copy as a Schedule.
 */
#include "kernel/obj/CleanupSchedule.h"

#include "kernel/obj/ObjectPool.h"

namespace aps {

CleanupSchedule::~CleanupSchedule() = default;

boost::shared_ptr<Schedule> CleanupSchedule::clone() const { return cloneAs<CleanupSchedule>(); }

}  // namespace aps
