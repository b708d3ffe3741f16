#include "kernel/manager/TransportationDuration.h"

#include "objweave/Binder.h"

namespace aps {

void TransportationDuration::setBind(objweave::Binder* binder, bool) {
  binder->bind("productId", productId);
  binder->bind("prevResourceId", prevResourceId, nullptr);
  binder->bind("nextResourceId", nextResourceId, nullptr);
  binder->bind("dur", dur, nullptr);
  binder->bind("priority", priority, &priority);
}

}  // namespace aps
