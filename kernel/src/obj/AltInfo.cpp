/*
 * Binds altPartGroup and altRate to their keys, alike for decoding and encoding.
 */
#include "kernel/obj/AltInfo.h"

#include "objweave/Binder.h"

namespace aps {

void AltInfo::setBind(objweave::Binder* binder, bool) {
  binder->bind("altPartGroup", altPartGroup, nullptr);
  binder->bind("altRate", altRate, nullptr);
}

}  // namespace aps
