/*
 * Clones a buffer schedule as its own type behind a Schedule pointer.
 */
#include "kernel/obj/BufferSchedule.h"

#include "kernel/obj/ObjectPool.h"

namespace aps {

BufferSchedule::~BufferSchedule() = default;

boost::shared_ptr<Schedule> BufferSchedule::clone() const { return cloneAs<BufferSchedule>(); }

}  // namespace aps
