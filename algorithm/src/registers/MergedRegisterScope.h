#pragma once

#include <boost/shared_ptr.hpp>

#include "objweave/Binder.h"

namespace algorithm {

// Lets the classes of `classes` be named while one key of a binding is read:
// they join the binder's current register (a register of its own when the
// binder has none), and the register is as it was once the scope ends,
// however the binding ends. Without a binder implementation nothing changes.
class MergedRegisterScope {
 public:
  MergedRegisterScope(objweave::Binder* binder, const objweave::ClassRegisterBase& classes);
  ~MergedRegisterScope();

  MergedRegisterScope(const MergedRegisterScope&) = delete;
  MergedRegisterScope& operator=(const MergedRegisterScope&) = delete;

 private:
  boost::shared_ptr<objweave::ClassRegisterBase::Table> restore_;
  boost::shared_ptr<objweave::BinderImpBase::Backup> scope_;
};

}  // namespace algorithm
