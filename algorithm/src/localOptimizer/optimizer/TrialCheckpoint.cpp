/*
 * Records the state of a sequence's operations on construction and writes it back in restore. The
 * order in restore matters: counters are corrected while the trial's placements can still be read,
 * then quantities, then the plan snapshot, and last the fields of each operation.
 */
#include "localOptimizer/optimizer/TrialCheckpoint.h"

#include <boost/make_shared.hpp>

#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/OperationWrapper.h"
#include "kernel/obj/WorkSchedule.h"

namespace algorithm {

TrialCheckpoint::TrialCheckpoint(const std::vector<aps::Operation*>& operations) : plan_(operations) {
  kept_.reserve(operations.size());
  for (aps::Operation* operation : operations) {
    Kept kept{operation, operation->getBreakLimitTags(), operation->getStatus(), operation->getOutputStatus(), false,
              {}, {}, operation->getQuantity(), operation->getFailedReason(), operation->getAssignedIndex()};
    if (const auto* wrapper = dynamic_cast<const aps::OperationWrapper*>(operation)) {
      // A flag of its own, because a null extra earliest start is a valid value to put back and
      // cannot also mean that the operation is no wrapper.
      kept.wrapped = true;
      kept.extraEarliestStart = wrapper->getExtraEarlistStart();
    }
    if (const boost::shared_ptr<aps::IOperation::LastScheduleInfo>& last = operation->getLastScheduledInfo()) {
      kept.last = boost::make_shared<aps::IOperation::LastScheduleInfo>(*last);
    }
    kept_.push_back(std::move(kept));
  }
  // Covers the operations the snapshot keeps, which may be more than the sequence. The pointer
  // serves only to tell by identity whether the placement was replaced.
  for (aps::Operation* operation : plan_.operations()) placed_.emplace_back(operation, operation->getSchedule().get());
}

void TrialCheckpoint::restore() {
  // What the trial committed was counted; what it took off was not
  // uncounted, so only the former is given back.
  for (const auto& [operation, before] : placed_) {
    const boost::shared_ptr<aps::OperationSchedule>& now = operation->getSchedule();
    // Example: an operation that held placement A and now holds B is uncounted for B's process
    // time; one still on A, or now without resources, is skipped.
    if (!now || now.get() == before || !now->hasAssignedResources()) continue;
    // This has to come before plan_.restore(), after which getSchedule would give the old
    // placement and the trial's times would be lost.
    if (const aps::WorkSchedule* process = now->getSchedule(aps::ScheduleTypeEnum::processSchedule)) {
      operation->decreaseCounter(process->beginTime(), process->endTime());
    }
  }
  for (const Kept& kept : kept_) {
    if (kept.operation->getQuantity() != kept.quantity) kept.operation->setQuantity(kept.quantity);
  }
  plan_.restore();
  for (const Kept& kept : kept_) {
    kept.operation->setBreakLimitTags(kept.tags);
    kept.operation->setStatus(kept.status);
    kept.operation->setOutputStatus(kept.output);
    if (kept.wrapped) kept.operation->setExtraEarlistStart(kept.extraEarliestStart);
    // A fresh copy again, so that later edits to the operation's record do not reach the one held
    // here.
    kept.operation->setLastScheduledInfo(kept.last ? boost::make_shared<aps::IOperation::LastScheduleInfo>(*kept.last)
                                                   : kept.last);
    if (kept.operation->getFailedReason() != kept.reasons) kept.operation->setFailedReason(kept.reasons);
    kept.operation->setAssignedIndex(kept.assignedIndex);
  }
}

}  // namespace algorithm
