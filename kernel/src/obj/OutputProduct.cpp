/*
 * Binds a product output by key: productId has no default to fall back on, and a negative
 * minTimeConstraint is refused, though only while decoding.
 */
#include "kernel/obj/OutputProduct.h"

#include "kernel/obj/InputDuration.h"
#include "objweave/Binder.h"

namespace aps {

void OutputProduct::setBind(objweave::Binder* binder, bool decoding) {
  static const bool kMain = true;
  binder->bind("productId", productId, nullptr);
  binder->bind("stockingPointId", stockingPointId, &stockingPointId);
  binder->bind("mainProduct", mainProduct, &kMain);
  binder->bind("minTimeConstraint", minTimeConstraint);
  if (decoding) refuseNegativeDuration("minTimeConstraint", minTimeConstraint);
}

}  // namespace aps
