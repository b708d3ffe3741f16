/*
 * Cuts a placed piece back to the leading stretch of its process block that keeps one shift and
 * one validity. The slots are walked from the front to the first change, the quantity is scaled to
 * the time kept, and a new cleanup is installed at the shortened end. A piece without a process
 * block or cleanup, or with no change in it, is accepted as it stands; a cleanup that finds no
 * place rejects.
 */
#include "algorithm/strategies/postProcessors/StrategyForShiftSplit.h"

#include <string>
#include <unordered_set>

#include "algorithm/strategies/postProcessors/CleanupPlacement.h"
#include "kernel/obj/CleanupSchedule.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/TimeBlock4FixedDur.h"

namespace algorithm {

namespace {

// A null and an empty shift name both count as unnamed, and an unnamed slot differs from no shift.
bool shiftSplitNamed(const boost::shared_ptr<std::string>& shift) { return shift && !shift->empty(); }

}  // namespace

kernel::ProcessStatus StrategyForShiftSplit::process(const Parameter& parameter) {
  aps::Operation& piece = *parameter.splitted;
  const boost::shared_ptr<aps::OperationSchedule> schedule = piece.getSchedule();
  if (!schedule) return kernel::Accepted;
  aps::WorkSchedule* process = schedule->getSchedule(aps::ScheduleTypeEnum::processSchedule);
  aps::WorkSchedule* cleanup = schedule->getSchedule(aps::ScheduleTypeEnum::cleanupSchedule);
  if (!process || !cleanup || !process->getTimeBlock()) return kernel::Accepted;
  const aps::Schedule::Block whole = process->getTimeBlock()->getTimeBlock();
  if (whole.empty()) return kernel::Accepted;

  static const std::unordered_set<utility::TimeSlot::Tag> kNoTags;
  aps::Schedule::Block kept;
  bool validity = whole.time_slots_.front().isValid(kNoTags);
  boost::shared_ptr<std::string> shift = whole.time_slots_.front().shift;
  bool cut = false;
  for (const utility::TimeSlotWithEfficiency& slot : whole.time_slots_) {
    const bool valid = slot.isValid(kNoTags);
    if (valid != validity || (shiftSplitNamed(slot.shift) && shiftSplitNamed(shift) && *slot.shift != *shift)) {
      cut = true;
      break;
    }
    kept.addSlot(slot);
    validity = valid;
    shift = slot.shift;
  }
  if (!cut) return kernel::Accepted;

  const long keptSeconds = kept.getTotalDur().total_seconds();
  const long wholeSeconds = whole.getTotalDur().total_seconds();
  const double quantity = piece.getQuantity();
  // The share follows time: 4 of 10 hours kept from a quantity of 100 gives 14400 * 100 / 36000 =
  // 40.
  const double keptQuantity = wholeSeconds > 0 ? keptSeconds * quantity / wholeSeconds : quantity;
  // A cut that would end the piece before its routing bounds, or leave a
  // share too small to write, keeps the stretch as placed.
  if (wholeSeconds > 0 && !mayCutProcess(*schedule, *process, kept, quantity, keptQuantity)) return kernel::Accepted;
  piece.setQuantity(keptQuantity);
  process->setTimeBlock(kept);
  process->setStaticDur(kept.getTotalDur());
  process->setDynamicDur(kept.getTotalDur());

  const boost::posix_time::time_duration cleanupDur = cleanup->getStaticDur();
  const boost::shared_ptr<aps::CleanupSchedule> fresh = aps::TBQ_SharedNew<aps::CleanupSchedule>(cleanupDur);
  // The cleanup starts at the process end, so the process must already hold its cut block here.
  if (installCleanupAt(*schedule, fresh, process->endTime()).empty()) return kernel::Rejected;
  fresh->setStaticDur(cleanupDur);
  fresh->setDynamicDur(cleanupDur);
  return kernel::Accepted;
}

}  // namespace algorithm
