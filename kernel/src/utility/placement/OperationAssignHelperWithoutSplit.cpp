#include "kernel/utility/OperationAssignHelperWithoutSplit.h"

#include <json/value.h>

#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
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

bool OperationAssignHelperWithoutSplit::assign(const Parameter& parameter) const {
  Operation* const operation = parameter.operation;
  if (operation->getType() == Operation::SUB_OPERATION || !operation->canSplit()) {
    return IOperationAssignHelper::assign(parameter);
  }
  // Frozen pieces and pieces placed earlier keep their quantity: only what
  // is left is placed, and nothing when nothing is.
  const double left = operation->getLeftQuantity();
  if (!(left > 0.0)) return true;
  const boost::shared_ptr<Operation> piece = operation->split(left);
  if (!piece) return false;
  piece->setBreakLimitTags(operation->getBreakLimitTags());
  piece->setLastScheduledInfo(operation->getLastScheduledInfo());
  Parameter whole(parameter);
  whole.operation = piece.get();
  kernel::ProcessStatus status;
  boost::shared_ptr<Operation> placed;
  {
    const std::list<BestSchedule> ranked = genSchedules(whole, piece->getMainCandidateResources());
    if (!ranked.empty()) placed = ranked.front().operation;
    status = selectBestSchedule(ranked, whole);
  }
  if (status != kernel::Accepted || !placed) {
    piece->setSchedule(boost::shared_ptr<OperationSchedule>());
    return false;
  }
  // The chain committed the placement; the piece (or the group the
  // pre-process step placed in its stead) joins its operation here.
  placed->makeTheSplitEffective(true);
  return true;
}

void OperationAssignHelperWithoutSplit::setBind(objweave::Binder* binder, bool decoding) {
  Json::Value step(Json::objectValue);
  step["makeEffective"]["justSetAssign"] = true;
  Json::Value steps(Json::arrayValue);
  steps.append(step);
  bindPostProcessors(binder, steps, false);
  IOperationAssignHelper::setBind(binder, decoding);
}

}  // namespace aps
