/*
 * Binds a transport row's product, two resources, duration and priority to their keys, and runs
 * the check against a negative duration only while decoding.
 */
#include "kernel/manager/TransportationDuration.h"

#include "kernel/obj/InputDuration.h"
#include "objweave/Binder.h"

namespace aps {

void TransportationDuration::setBind(objweave::Binder* binder, bool decoding) {
  binder->bind("productId", productId);
  binder->bind("prevResourceId", prevResourceId, nullptr);
  binder->bind("nextResourceId", nextResourceId, nullptr);
  binder->bind("dur", dur, nullptr);
  if (decoding) refuseNegativeDuration("dur", dur);
  binder->bind("priority", priority, &priority);
}

}  // namespace aps
