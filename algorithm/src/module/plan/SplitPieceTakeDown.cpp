#include "module/plan/SplitPieceTakeDown.h"

#include <boost/shared_ptr.hpp>

#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/ScheduleTypeEnum.h"
#include "kernel/obj/WorkSchedule.h"

namespace algorithm {

void takeDownSplitPiece(aps::Operation& piece) {
  // Held: unassigning may drop other owners of the placement.
  const boost::shared_ptr<aps::OperationSchedule> placement = piece.getSchedule();
  if (placement && !placement->getAssignedResources().empty()) {
    placement->setCarriedSetup(boost::shared_ptr<aps::Schedule>());
    placement->setCarriedCleanup(boost::shared_ptr<aps::Schedule>());
    placement->setUnAssigned(false);
  }
  piece.retrieve(true);
}

void putBackSplitPiece(aps::Operation& piece) {
  if (const boost::shared_ptr<aps::OperationSchedule> placement = piece.getSchedule()) {
    // Committing sizes a piece of an operation with a minimum piece length
    // anew, from its time over the duration its units take at their rate;
    // the search that placed it may have given it less time for the same
    // units (a resource's duration logic). The piece goes back with the
    // units and the duration it stood with, and its counters count them.
    const double units = piece.getQuantity();
    aps::WorkSchedule* process = placement->getSchedule(aps::ScheduleTypeEnum::processSchedule);
    const boost::posix_time::time_duration duration = process ? process->getDur() : boost::posix_time::time_duration();
    placement->setAssigned();
    if (process && (piece.getQuantity() != units || process->getDur() != duration)) {
      piece.decreaseCounter(process->beginTime(), process->endTime());
      piece.setQuantity(units);
      process->setDynamicDur(duration);
      piece.increaseCounter(process->beginTime(), process->endTime());
    }
  }
  piece.makeTheSplitEffective(true);
}

}  // namespace algorithm
