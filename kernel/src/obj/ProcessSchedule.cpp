#include "kernel/obj/ProcessSchedule.h"

#include <algorithm>

#include <boost/optional.hpp>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/ScheduleTypeEnum.h"
#include "kernel/obj/TimeBlock4FixedDur.h"

namespace aps {

ProcessSchedule::~ProcessSchedule() = default;

boost::shared_ptr<Schedule> ProcessSchedule::clone() const { return cloneAs<ProcessSchedule>(); }

namespace {

typedef boost::posix_time::time_duration time_duration;

// The work one resource of the piece counts in the piece's time, as the
// search on that resource counted it: the calendar length, or, where the
// resource counts effective work ("variableWorkingHours"), each slot's
// length scaled by the resource's own efficiency over it. The block holds
// the slots of whichever resource answered last, so a resource's
// efficiencies are read from its own calendar. An "infinity" resource is
// searched on one open slot at full efficiency, not on its calendar, so it
// counts the whole length.
time_duration workOn(const Resource& resource, const TimeBlock4FixedDur::Block& block) {
  if (!resource.variableWorkingHours || resource.isInfinity()) return block.getTotalDur();
  time_duration worked(0, 0, 0);
  for (const auto& slot : resource.availableTimes.intersect(block).time_slots_) worked += slot.getDurWithEfficiency();
  return worked;
}

// The work the piece's time holds: the least any of its resources that
// takes the process counts there. Absent when the piece has no such
// resource, and then the calendar length counts.
boost::optional<time_duration> workHeld(const Schedule& piece, const TimeBlock4FixedDur::Block& block) {
  const boost::shared_ptr<OperationSchedule> owner = piece.getOperationSchedule();
  if (!owner || !owner->getCandidateResources()) return boost::none;
  boost::optional<time_duration> least;
  for (const OperationSchedule::Candidate& candidate : owner->getCandidateResources()->getAllResources()) {
    const Resource* resource = candidate ? candidate->resource().get() : nullptr;
    if (!resource || resource->isDummy() || !resource->takes(ScheduleTypeEnum::processSchedule)) continue;
    const time_duration worked = workOn(*resource, block);
    if (worked.is_special()) continue;
    if (!least || worked < *least) least = worked;
  }
  return least;
}

}  // namespace

double ProcessSchedule::getQuantity() const {
  const double quantity = operation_->getQuantity();
  if (!operation_->getMinProcessDur() || time_block_->getTimeBlock().empty()) return quantity;
  // A committed piece's operation holds its units already; its duration may
  // be longer than its time (a fixed duration), and a share taken again
  // would count less than the piece carries.
  const boost::shared_ptr<OperationSchedule> owner = getOperationSchedule();
  if (owner && owner->getSchedule(ScheduleTypeEnum::processSchedule) == this && owner->standsAsCommitted()) {
    return quantity;
  }
  const long whole = getDur().total_seconds();
  if (getDur().is_special() || whole < 1) return quantity;
  const time_duration worked = workIn(time_block_->getTimeBlock());
  if (worked.is_special()) return quantity;
  // A time longer than the work (a slow slot of one resource, a calendar
  // stretched by another resource's efficiency) still holds the whole work
  // and no more; scaled lengths carry milliseconds, counted to the nearest
  // second.
  const long covered = std::min(static_cast<long>((worked.total_milliseconds() + 500) / 1000), whole);
  return quantity * static_cast<double>(covered) / static_cast<double>(whole);
}

time_duration ProcessSchedule::workIn(const Block& block) const {
  const boost::optional<time_duration> worked = workHeld(*this, block);
  return worked ? *worked : block.getTotalDur();
}

}  // namespace aps
