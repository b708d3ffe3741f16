#include "kernel/obj/IOperation.h"

#include "kernel/obj/Spec.h"
#include "objweave/objweave.h"

namespace aps {

const char* IOperation::ConnTypeEnum::enum_str_info[] = {"ES", "SSEE", "SS", "EE", "ESE", "EES", "NONE"};

void IOperation::LastScheduleInfo::setBind(objweave::Binder* binder, bool) {
  binder->bind("processStart", processStart, nullptr);
  binder->bind("processEnd", processEnd, nullptr);
  binder->bind("resourceIds", resourceIds, nullptr);
}

IOperation::~IOperation() = default;

std::string IOperation::getKeyStr() const { return getId(); }

WorkOrder* IOperation::peekWorkOrder() const { return getWorkOrder().get(); }

PlanUnit* IOperation::peekPlanUnit() const { return getPlanUnit().get(); }

Spec* IOperation::getSpec(const SpecKey& key) const {
  // A copy: an implementation may rebuild its list while the caller holds
  // the result, and the answer must not depend on that.
  const std::vector<Spec*> specs = getSpecs();
  for (Spec* spec : specs) {
    if (spec != nullptr && spec->name == key.name && (key.key.empty() || spec->key == key.key)) {
      return spec;
    }
  }
  return nullptr;
}

}  // namespace aps
