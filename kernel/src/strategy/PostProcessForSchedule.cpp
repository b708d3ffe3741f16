/*
 * Base for the steps that run once an operation has been placed, with the means to undo them. The
 * process here rejects whatever it is given. What a step has touched stands in record: rollback
 * undoes those operations, while makeEffective empties the record, so that a later rollback finds
 * nothing to take back.
 */
#include "kernel/strategy/PostProcessForSchedule.h"

#include <algorithm>

#include <boost/assert.hpp>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/strategy/CacheForOperationSelection.h"

namespace aps {

namespace {

// The kind code of a split sub-operation.
constexpr int kPostSubOperation = 1;

}  // namespace

PostProcessForSchedule::Parameter::Parameter(boost::shared_ptr<Operation> parent,
                                             boost::shared_ptr<Operation> placed)
    : parentOperation(std::move(parent)), splitted(std::move(placed)) {
  // Both arguments are already moved from, so the schedule is reached through the member. It must
  // exist, as the next line reads the main resource from it.
  BOOST_ASSERT(nullptr != splitted->getSchedule());
  mainResource = splitted->getSchedule()->mainResource();
}

PostProcessForSchedule::PostProcessForSchedule() = default;
PostProcessForSchedule::~PostProcessForSchedule() = default;

void PostProcessForSchedule::setBind(objweave::Binder*, bool) {}

PostProcessForSchedule* PostProcessForSchedule::clone() const { return nullptr; }

kernel::ProcessStatus PostProcessForSchedule::process(const Parameter&) { return kernel::Rejected; }

void PostProcessForSchedule::init(ApsContext*) {}

// An operation of another kind than a split piece loses its pieces; a piece loses its own
// placement. The record is not emptied here, so a second rollback meets the same operations again.
void PostProcessForSchedule::rollback() {
  for (Operation* operation : record) {
    if (static_cast<int>(operation->getType()) != kPostSubOperation) {
      operation->clearSplittedOperations();
      continue;
    }
    // A child whose placement an earlier rollback already took back has
    // nothing left to undo.
    const boost::shared_ptr<OperationSchedule> schedule = operation->getSchedule();
    if (!schedule) continue;
    schedule->setCarriedCleanup(boost::shared_ptr<Schedule>());
    schedule->setCarriedSetup(boost::shared_ptr<Schedule>());
    schedule->setUnAssigned(true);
  }
}

void PostProcessForSchedule::makeEffective() { record.clear(); }

void PostProcessForSchedule::takeBackPiecesSince(Operation& operation,
                                                 const std::vector<boost::shared_ptr<Operation>>& before,
                                                 std::vector<boost::shared_ptr<Operation>>& kept) {
  // A copy of the list, so the loop stays valid even if retrieve changes the operation's own
  // pieces. Going backwards takes the newest first: with A before and A, B, C now, kept receives C
  // and then B.
  const std::vector<boost::shared_ptr<Operation>> now = operation.getSplittedOperations();
  for (auto piece = now.rbegin(); piece != now.rend(); ++piece) {
    if (std::find(before.begin(), before.end(), *piece) != before.end()) continue;
    kept.push_back(*piece);
    const boost::shared_ptr<OperationSchedule> placement = (*piece)->getSchedule();
    // Only a placement that holds resources has to be unassigned; one that never got that far is
    // simply dropped from the piece.
    if (placement && placement->hasAssignedResources()) {
      placement->setUnAssigned(true);
    } else if (placement) {
      (*piece)->setSchedule(boost::shared_ptr<OperationSchedule>());
    }
    (*piece)->retrieve(true);
  }
}

}  // namespace aps
