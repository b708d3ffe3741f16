/*
 * Copies the failure reasons of the backlog and its movable pieces, and writes the copies back on
 * request.
 */
#include "module/plan/FailureReasonsKept.h"

#include "kernel/kernel/ApsContext.h"
#include "kernel/obj/Operation.h"
#include "module/plan/FrozenWork.h"
#include "module/plan/PlacedBacklog.h"

namespace algorithm {

FailureReasonsKept::FailureReasonsKept(const aps::ApsContext& context) {
  const FrozenWork frozen(context);
  for (aps::Operation* operation : distinctBacklog(context)) {
    // Shared ownership keeps an operation or piece alive until its reason is given back, even if
    // the step in between dropped it elsewhere.
    reasons_.emplace_back(operation->shared_from_this(), operation->getFailedReason());
    for (aps::Operation* piece : frozen.movablePieces(*operation)) {
      reasons_.emplace_back(piece->shared_from_this(), piece->getFailedReason());
    }
  }
}

void FailureReasonsKept::giveBack() const {
  for (const auto& kept : reasons_) kept.first->setFailedReason(kept.second);
}

}  // namespace algorithm
