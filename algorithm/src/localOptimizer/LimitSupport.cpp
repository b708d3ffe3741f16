/*
 * Clears the carried setup and cleanup pieces from a placement and stores a clone of it as the
 * operation's checkpoint.
 */
#include "localOptimizer/LimitSupport.h"

#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"

namespace algorithm {
namespace limit_support {

void forgetCarriedPieces(aps::OperationSchedule& schedule) {
  schedule.setCarriedCleanup(boost::shared_ptr<aps::Schedule>());
  schedule.setCarriedSetup(boost::shared_ptr<aps::Schedule>());
}

void saveSchedule(aps::Operation& operation) { saveSchedule(operation, operation.getSchedule()); }

void saveSchedule(aps::Operation& operation, const boost::shared_ptr<aps::OperationSchedule>& schedule) {
  // Without a schedule the operation keeps the checkpoint it already has; it is not replaced by an
  // empty one.
  if (!schedule) return;
  forgetCarriedPieces(*schedule);
  const boost::shared_ptr<aps::OperationSchedule> copy = schedule->clonePtr();
  forgetCarriedPieces(*copy);
  operation.setOrignalSchedule(copy);
}

}  // namespace limit_support
}  // namespace algorithm
