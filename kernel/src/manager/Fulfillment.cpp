/*
 * Binds a link between a supplying and a demanding operation, each named by id, to JSON. The
 * virtual flag offers its current value as fallback; the ids and both records offer none.
 */
#include "kernel/manager/Fulfillment.h"

#include "objweave/Binder.h"

namespace kernel {

void Fulfillment::Demand::setBind(objweave::Binder* binder, bool) {
  binder->bind("operationId", operationId, nullptr);
}

void Fulfillment::Supply::setBind(objweave::Binder* binder, bool) {
  binder->bind("operationId", operationId, nullptr);
}

void Fulfillment::setBind(objweave::Binder* binder, bool) {
  binder->bind("isVirtual", isVirtual, &isVirtual);
  binder->bind("demand", demand, nullptr);
  binder->bind("supply", supply, nullptr);
}

}  // namespace kernel
