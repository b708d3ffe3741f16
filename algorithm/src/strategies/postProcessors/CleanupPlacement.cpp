/*
 * Tests whether pieces occupy time, checks whether a process piece may be shortened, and installs
 * a cleanup at a given time. The functions keep no state of their own and work on the placement
 * handed in, and the test for an empty time block is the one the other post processors use too.
 */
#include "algorithm/strategies/postProcessors/CleanupPlacement.h"

#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/CleanupSchedule.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/TimeBlock4FixedDur.h"
#include "kernel/obj/WorkSchedule.h"
#include "kernel/strategy/ScheduleAssignHelper.h"

namespace algorithm {

bool occupiesTime(const aps::Schedule* piece) {
  return piece && piece->getTimeBlock() && !piece->getTimeBlock()->getTimeBlock().empty();
}

boost::posix_time::ptime lastPieceEnd(const aps::OperationSchedule& placement) {
  // The last occupying piece in list order wins, not the latest end; with no such piece the result
  // stays not_a_date_time.
  boost::posix_time::ptime end(boost::posix_time::not_a_date_time);
  for (const aps::WorkSchedule* piece : placement.getWorkSchedules()) {
    if (occupiesTime(piece)) end = piece->endTime();
  }
  return end;
}

bool mayCutProcess(aps::OperationSchedule& placement, aps::WorkSchedule& process, const aps::Schedule::Block& kept,
                   double quantity, double keptQuantity) {
  if (kept.empty() || keptQuantity < kLeastWrittenQuantity || quantity - keptQuantity < kLeastWrittenQuantity) {
    return false;
  }
  const boost::posix_time::ptime earliestEnd = process.getEarlistEndTime();
  if (!earliestEnd.is_special() && kept.endTime() < earliestEnd) return false;
  if (!process.getTimeBlock()) return true;
  const aps::Schedule::Block whole = process.getTimeBlock()->getTimeBlock();
  // The cut is only tried here: the kept block goes in, the predecessors are checked, and the copy
  // taken before puts the full block back whatever the answer.
  process.setTimeBlock(kept);
  const bool breaks = placement.breaksPlacedPredecessor();
  process.setTimeBlock(whole);
  return !breaks;
}

aps::Schedule::Block installCleanupAt(aps::OperationSchedule& owner,
                                      const boost::shared_ptr<aps::CleanupSchedule>& cleanup,
                                      const boost::posix_time::ptime& begin) {
  cleanup->setOperationSchedule(owner.getShared());
  cleanup->setOperation(owner.getOperation());
  if (!owner.getCandidateResources()) return {};
  const boost::shared_ptr<aps::ScheduleAssignHelper> helper =
      aps::ScheduleAssignHelper::genHelper(cleanup.get(), owner.getCandidateResources()->getAllResources());
  if (!helper) return {};
  aps::Schedule::Block block = helper->getTimeBlockByBegin(begin);
  // An empty block leaves the owner's own cleanup as it was.
  if (block.empty()) return block;
  cleanup->setTimeBlock(block);
  owner.cleanupSchedule(cleanup.get());
  return block;
}

}  // namespace algorithm
