/*
 * Binds a name, which has no default, and a key that defaults to its current value; Comparator
 * orders by name, then key.
 */
#include "kernel/obj/SpecKey.h"

#include "objweave/Binder.h"

namespace aps {

void SpecKey::setBind(objweave::Binder* binder, bool) {
  binder->bind("name", name, nullptr);
  binder->bind("key", key, &key);
}

bool SpecKey::Comparator::operator()(const SpecKey* a, const SpecKey* b) const {
  if (a->name != b->name) return a->name < b->name;
  return a->key < b->key;
}

}  // namespace aps
