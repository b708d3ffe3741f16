/*
 * Adds a family of classes to a binder's register and returns what is needed to undo it.
 */
#include "algorithm/registers/BinderRegisterMerge.h"

#include "objweave/Binder.h"

namespace algorithm {

BinderRegisterMerge mergeIntoBinderRegister(objweave::Binder* binder, objweave::ClassRegisterBase& family) {
  BinderRegisterMerge merged;
  objweave::BinderImpBase* imp = binder->getBinderImp();
  if (!imp) return merged;
  if (objweave::ClassRegisterBase* current = imp->getClassRegister()) {
    // Taken before the merge, so that it holds the register without the family.
    merged.restore = current->backup();
    current->merge(family);
  } else {
    merged.scope = imp->regClassRegisterWithAutoRollBack(&family);
  }
  return merged;
}

}  // namespace algorithm
