#include "registers/MergedRegisterScope.h"

namespace algorithm {

MergedRegisterScope::MergedRegisterScope(objweave::Binder* binder, const objweave::ClassRegisterBase& classes) {
  objweave::BinderImpBase* imp = binder->getBinderImp();
  if (!imp) return;
  if (objweave::ClassRegisterBase* current = imp->getClassRegister()) {
    restore_ = current->backup();
    current->merge(classes);
  } else {
    // The register is only read while it is the binder's.
    scope_ = imp->regClassRegisterWithAutoRollBack(const_cast<objweave::ClassRegisterBase*>(&classes));
  }
}

MergedRegisterScope::~MergedRegisterScope() = default;

}  // namespace algorithm
