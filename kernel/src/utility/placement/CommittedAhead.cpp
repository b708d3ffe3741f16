/*
 * Logs placements that are assigned ahead, each with the run number current at that moment, so
 * that takeBack() can undo those whose run is later than running_.
 */
#include "kernel/utility/CommittedAhead.h"

#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"

namespace kernel {

CommittedAhead::CommittedAhead() = default;
CommittedAhead::~CommittedAhead() = default;

bool CommittedAhead::commit(aps::Operation& operation) {
  const boost::shared_ptr<aps::OperationSchedule> placement = operation.getSchedule();
  if (!placement) return false;
  // No entry is logged here, so takeBack() leaves this placement alone.
  if (placement->hasAssignedResources()) return true;
  // Taking it back would record it as the operation's previous placement,
  // which it never was.
  const boost::shared_ptr<aps::OperationSchedule> previous = operation.getOrignalSchedule();
  placement->setAssigned();
  committed_.push_back(Entry{&operation, placement, previous, running_});
  return true;
}

void CommittedAhead::takeBack() {
  // Newest first: an operation logged twice ends with its oldest recorded previous placement, and
  // erasing does not shift the entries still to visit.
  for (std::size_t i = committed_.size(); i-- > 0;) {
    const Entry entry = committed_[i];
    if (entry.run <= running_) continue;
    committed_.erase(committed_.begin() + static_cast<std::ptrdiff_t>(i));
    if (entry.placement->hasAssignedResources()) entry.placement->setUnAssigned(false);
    entry.operation->setOrignalSchedule(entry.previous);
  }
}

}  // namespace kernel
