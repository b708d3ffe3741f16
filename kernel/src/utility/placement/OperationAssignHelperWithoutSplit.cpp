#include "kernel/utility/OperationAssignHelperWithoutSplit.h"

#include <json/value.h>

#include "kernel/strategy/PreSplitForMainResourceWrapper.h"

namespace aps {

OperationAssignHelperWithoutSplit::OperationAssignHelperWithoutSplit() = default;

IOperationAssignHelper* OperationAssignHelperWithoutSplit::clone() const {
  OperationAssignHelperWithoutSplit* copy = new OperationAssignHelperWithoutSplit();
  copy->preProcess = preProcess;
  copy->preSplit = preSplit;
  copy->postProcess = postProcess;
  copy->comparator = comparator;
  copy->assignStrategy = assignStrategy;
  return copy;
}

void OperationAssignHelperWithoutSplit::setBind(objweave::Binder* binder, bool decoding) {
  Json::Value step(Json::objectValue);
  step["makeEffective"]["justSetAssign"] = true;
  Json::Value steps(Json::arrayValue);
  steps.append(step);
  bindPostProcessors(binder, steps);
  IOperationAssignHelper::setBind(binder, decoding);
}

}  // namespace aps
