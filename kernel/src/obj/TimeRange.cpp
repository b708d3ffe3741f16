/*
 * Binds the two ends of a time range, neither with a default.
 */
#include "kernel/obj/TimeRange.h"

#include "objweave/Binder.h"

namespace aps {

void TimeRange::setBind(objweave::Binder* binder, bool) {
  binder->bind("beginTime", begin, nullptr);
  binder->bind("endTime", end, nullptr);
}

}  // namespace aps
