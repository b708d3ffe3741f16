/*
 * Orders two operations by the value each holds for one configured spec, the smaller first;
 * setBind binds that spec, then hands the binder to the base class.
 */
#include "algorithm/strategy/operationCompare/SpecValueComparator.h"

#include "kernel/obj/Operation.h"
#include "kernel/obj/Spec.h"
#include "kernel/obj/SpecKey.h"
#include "kernel/strategy/OperationCompareParameter.h"
#include "objweave/Binder.h"

namespace algorithm {

bool OperationCompareBySpecValue::natureLess(const aps::OperationCompareParameter& parameter) const {
  if (!spec) return true;
  const aps::Spec* first = parameter.first->getSpec(*spec);
  const aps::Spec* second = parameter.second->getSpec(*spec);
  // An operation that lacks the spec ranks neither before nor after another.
  return first && second && first->value < second->value;
}

void OperationCompareBySpecValue::setBind(objweave::Binder* binder, bool decoding) {
  binder->bind("spec", spec);
  CompareStrategy::setBind(binder, decoding);
}

}  // namespace algorithm
