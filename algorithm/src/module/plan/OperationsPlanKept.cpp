/*
 * Keeps the placements, units and failure reasons of a few operations so that a re-plan of them
 * can be judged and undone. The constructor must run before the re-plan, `shortfall` after it, and
 * `restore` when the result is refused. The FrozenWork is held by reference and must outlive the
 * object.
 */
#include "module/plan/OperationsPlanKept.h"

#include <sstream>

#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "module/plan/FrozenWork.h"
#include "module/plan/PlacedBacklog.h"
#include "module/plan/SplitPieceTakeDown.h"

namespace algorithm {

OperationsPlanKept::OperationsPlanKept(const FrozenWork& frozen, const std::vector<aps::Operation*>& operations)
    : frozen_(frozen) {
  for (aps::Operation* operation : operations) {
    operations_.push_back(Kept{operation, placedQuantity(*operation), shortWithoutReason(*operation),
                               operation->getFailedReason()});
    for (aps::Operation* piece : frozen.movablePieces(*operation)) {
      // A piece that holds no placement is kept with a null one, which `restore` reads as nothing
      // to set.
      pieces_.push_back(Piece{piece->shared_from_this(),
                              holdsPlacement(*piece) ? piece->getSchedule()
                                                     : boost::shared_ptr<aps::OperationSchedule>(),
                              piece->getFailedReason()});
    }
  }
}

std::string OperationsPlanKept::shortfall() const {
  constexpr double kUnitTolerance = 1e-9;
  std::ostringstream lost;
  for (const Kept& kept : operations_) {
    const double units = placedQuantity(*kept.operation);
    // The tolerance absorbs rounding in summed quantities: against 10 units kept, 9.9999999999
    // passes and 9.5 is reported.
    if (units + kUnitTolerance < kept.units) {
      lost << kept.operation->getId() << " places " << units << " of the " << kept.units << " units it placed";
      return lost.str();
    }
  }
  for (const Kept& kept : operations_) {
    // An operation that was already short without a reason is not held against the re-plan.
    if (kept.shortWithoutReason || !shortWithoutReason(*kept.operation)) continue;
    lost << kept.operation->getId() << " is left short of units without a reason";
    return lost.str();
  }
  return std::string();
}

void OperationsPlanKept::restore() const {
  for (const Kept& kept : operations_) {
    // Takes down the pieces that exist now, including those the re-plan cut, before any kept piece
    // returns, so old and new placements do not compete for the same room.
    for (aps::Operation* piece : frozen_.movablePieces(*kept.operation)) takeDownSplitPiece(*piece);
  }
  for (const Piece& kept : pieces_) {
    if (kept.placement && kept.piece->getSchedule() != kept.placement) kept.piece->setSchedule(kept.placement);
    putBackSplitPiece(*kept.piece);
  }
  // Reasons are written last, so that the kept ones stand whatever the steps above did to them.
  for (const Kept& kept : operations_) kept.operation->setFailedReason(kept.reasons);
  for (const Piece& kept : pieces_) kept.piece->setFailedReason(kept.reasons);
}

}  // namespace algorithm
