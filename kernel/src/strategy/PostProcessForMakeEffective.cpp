#include "kernel/strategy/PostProcessForMakeEffective.h"

#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "objweave/Binder.h"

namespace aps {

void PostProcessForMakeEffective::setBind(objweave::Binder* binder, bool) {
  const bool current = justSetAssign;
  binder->bind("justSetAssign", justSetAssign, &current);
}

kernel::ProcessStatus PostProcessForMakeEffective::process(const Parameter& parameter) {
  if (!parameter.splitted) return kernel::Rejected;
  const boost::shared_ptr<OperationSchedule> schedule = parameter.splitted->getSchedule();
  if (!schedule) return kernel::Rejected;
  // A step before this one may have committed it already, so that what it
  // placed meanwhile met it on the plan.
  if (!schedule->hasAssignedResources()) schedule->setAssigned();
  if (!justSetAssign) schedule->getOperation()->makeTheSplitEffective(true);
  return kernel::Accepted;
}

}  // namespace aps
