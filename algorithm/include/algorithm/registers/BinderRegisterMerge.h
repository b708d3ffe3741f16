#pragma once

#include <boost/shared_ptr.hpp>

#include "objweave/BinderImpBase.h"
#include "objweave/ClassRegisterBase.h"

namespace objweave {
class Binder;
}

namespace algorithm {

// Lets a list of one family be decoded through whatever register the
// binder holds: the family's classes join that register until the returned
// scope ends, when its table is restored (also when decoding throws), so a
// later sibling cannot name them. A binder without a register gets the
// family's register itself for that time.
struct BinderRegisterMerge {
  boost::shared_ptr<objweave::ClassRegisterBase::Table> restore;
  boost::shared_ptr<objweave::BinderImpBase::Backup> scope;
};

BinderRegisterMerge mergeIntoBinderRegister(objweave::Binder* binder, objweave::ClassRegisterBase& family);

}  // namespace algorithm
