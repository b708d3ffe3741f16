/*
 * Clones a setup schedule as its own type through cloneAs.
 */
#include "kernel/obj/SetupSchedule.h"

#include "kernel/obj/ObjectPool.h"

namespace aps {

SetupSchedule::~SetupSchedule() = default;

boost::shared_ptr<Schedule> SetupSchedule::clone() const { return cloneAs<SetupSchedule>(); }

}  // namespace aps
