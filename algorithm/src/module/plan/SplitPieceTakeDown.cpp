/*
 * Detaches a split piece from plan and parent and reverses that in place, relying on the schedule
 * object the piece keeps between the two calls.
 */
#include "module/plan/SplitPieceTakeDown.h"

#include <boost/shared_ptr.hpp>

#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Schedule.h"

namespace algorithm {

void takeDownSplitPiece(aps::Operation& piece) {
  // Held: unassigning may drop other owners of the placement.
  const boost::shared_ptr<aps::OperationSchedule> placement = piece.getSchedule();
  if (placement && !placement->getAssignedResources().empty()) {
    // Cleared before unassigning, so that the unassignment finds no carried switch pieces to
    // withdraw from the neighbours.
    placement->setCarriedSetup(boost::shared_ptr<aps::Schedule>());
    placement->setCarriedCleanup(boost::shared_ptr<aps::Schedule>());
    placement->setUnAssigned(false);
  }
  piece.retrieve(true);
}

void putBackSplitPiece(aps::Operation& piece) {
  if (const boost::shared_ptr<aps::OperationSchedule> placement = piece.getSchedule()) placement->setAssigned();
  piece.makeTheSplitEffective(true);
}

}  // namespace algorithm
