/*
 * Binds the additional figures of a product, each under its own key and with null passed in place
 * of a default.
 */
#include "kernel/obj/ProductExtra.h"

#include "objweave/Binder.h"

namespace aps {

void ProductExtra::setBind(objweave::Binder* binder, bool) {
  binder->bind("creditRating", creditRating, nullptr);
  binder->bind("creditRatingCoeffi", creditRatingCoeffi, nullptr);
  binder->bind("miniProductionCycle", miniProductionCycle, nullptr);
  binder->bind("standardProductionCycle", standardProductionCycle, nullptr);
  binder->bind("baseResidenceTime", baseResidenceTime, nullptr);
}

}  // namespace aps
