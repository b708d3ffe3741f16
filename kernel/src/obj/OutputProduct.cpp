#include "kernel/obj/OutputProduct.h"

#include "kernel/obj/InputDuration.h"
#include "objweave/Binder.h"

namespace aps {

// The optional members are bound under their key so that an error inside
// them names it; the binder's optional form adds no key of its own.
void OutputProduct::setBind(objweave::Binder* binder, bool decoding) {
  static const bool kMain = true;
  binder->bind("productId", productId, nullptr);
  binder->bind("stockingPointId", stockingPointId, &stockingPointId);
  binder->bind("mainProduct", mainProduct, &kMain);
  objweave::bindUnderNode("minTimeConstraint", [&] { binder->bind("minTimeConstraint", minTimeConstraint); });
  if (decoding) refuseNegativeDuration("minTimeConstraint", minTimeConstraint);
}

}  // namespace aps
