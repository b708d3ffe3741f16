/*
 * Takes backlog operations back from their placement and leaves the context with a backlog of just
 * those it reset. For each operation it scans the split parts for the latest begin and for an end
 * that reaches the due date. An operation with such an end keeps its placement and drops out of
 * the backlog; the others have their unfrozen parts merged back, with the begin and main resources
 * recorded on the parent.
 */
#include "algorithm/module/SolverForResetThatOperationsOverDelivery.h"

#include <list>
#include <set>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/WorkOrder.h"
#include "module/plan/FrozenWork.h"

namespace algorithm {

namespace {

using boost::posix_time::ptime;

// Whether the placed part ends at or after its work order's due date.
bool endsAtOrAfterDue(const aps::Operation& part) {
  const boost::shared_ptr<aps::WorkOrder> order = part.getWorkOrder();
  // Without a work order or a due date there is nothing to miss, so the part never counts as late.
  if (!order || order->dueDate.is_not_a_date_time()) return false;
  // The schedule is not checked here; the caller must have found it non-null.
  return part.getSchedule()->endTime() >= order->dueDate;
}

// Frozen parts stay where the input put them: only the rest of the
// operation is taken back for the backward pass.
void resetOverDelivered(aps::Operation& operation, const ptime& lastBegin, const FrozenWork& frozen) {
  // A set, so two parts on the same main resource record its id once; frozen parts add none.
  std::set<std::string> resourceIds;
  // Merging a part back changes the parent's list of parts.
  const std::vector<boost::shared_ptr<aps::Operation>> parts = operation.getSplittedOperations();
  for (const boost::shared_ptr<aps::Operation>& part : parts) {
    if (frozen.isFrozen(*part)) continue;
    const boost::shared_ptr<aps::OperationSchedule> schedule = part->getSchedule();
    if (schedule) {
      const aps::OperationSchedule::Candidate& main = schedule->mainResource();
      if (main && main->resource()) resourceIds.insert(main->resource()->resourceId);
      schedule->setUnAssigned(true);
    }
    operation.retrieveOperation(part.get(), true);
  }
  // Created only when absent, so fields of an existing record other than the two written below are
  // kept.
  if (!operation.getLastScheduledInfo())
    operation.setLastScheduledInfo(boost::make_shared<aps::IOperation::LastScheduleInfo>());
  operation.setStatus(aps::Operation::StatusEnum::complete);
  operation.getLastScheduledInfo()->processStart = lastBegin;
  operation.getLastScheduledInfo()->resourceIds = resourceIds;
}

}  // namespace

void SolverForResetThatOperationsOverDelivery::setBind(objweave::Binder*, bool) {}

void SolverForResetThatOperationsOverDelivery::processSpec(aps::ApsContext* context) {
  std::list<boost::shared_ptr<aps::Operation>> reset;
  const FrozenWork frozen(*context);
  const std::list<boost::shared_ptr<aps::Operation>> backlog = context->backlogOperations;
  for (const boost::shared_ptr<aps::Operation>& operation : backlog) {
    ptime lastBegin;
    bool late = false;
    for (const boost::shared_ptr<aps::Operation>& part : operation->getSplittedOperations()) {
      // The first unplaced part ends the scan; a begin found before it still counts.
      if (!part->getSchedule()) break;
      const ptime begin = part->getSchedule()->beginTime();
      // Begins of 08:00, 10:00 and 09:00 leave 10:00; the unset start value yields to the first
      // one.
      if (lastBegin.is_not_a_date_time() || begin > lastBegin) lastBegin = begin;
      if (endsAtOrAfterDue(*part)) {
        late = true;
        break;
      }
    }
    if (late) continue;
    // With no begin found, the operation's latest end stands in for it.
    resetOverDelivered(*operation, lastBegin.is_not_a_date_time() ? operation->getLatestEnd() : lastBegin, frozen);
    reset.push_back(operation);
  }
  context->backlogOperations = reset;
}

}  // namespace algorithm
