#include "kernel/obj/ProcessSchedule.h"

#include <algorithm>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/TimeBlock4FixedDur.h"

namespace aps {

ProcessSchedule::~ProcessSchedule() = default;

boost::shared_ptr<Schedule> ProcessSchedule::clone() const { return cloneAs<ProcessSchedule>(); }

namespace {

// Whether the piece's main resource counts the work of its time by each
// slot's efficiency ("variableWorkingHours"), as the search that placed the
// piece did.
bool countsEffectiveWork(const Schedule& piece) {
  const boost::shared_ptr<OperationSchedule> owner = piece.getOperationSchedule();
  if (!owner || !owner->getCandidateResources()) return false;
  const OperationSchedule::Candidate& main = owner->mainResource();
  return main && main->resource() && main->resource()->variableWorkingHours;
}

}  // namespace

double ProcessSchedule::getQuantity() const {
  const double quantity = operation_->getQuantity();
  if (!operation_->getMinProcessDur() || time_block_->getTimeBlock().empty()) return quantity;
  const long whole = getDur().total_seconds();
  if (getDur().is_special() || whole < 1) return quantity;
  const TimeBlock4FixedDur::Block& block = time_block_->getTimeBlock();
  boost::posix_time::time_duration worked = block.getTotalDur();
  if (worked.is_special()) return quantity;
  long covered = worked.total_seconds();
  if (countsEffectiveWork(*this)) {
    // A slow slot's hour holds less than an hour of work, a fast one's more;
    // the scaled lengths carry milliseconds, counted to the nearest second.
    worked = boost::posix_time::time_duration(0, 0, 0);
    for (const auto& slot : block.time_slots_) worked += slot.getDurWithEfficiency();
    if (worked.is_special()) return quantity;
    covered = std::min(static_cast<long>((worked.total_milliseconds() + 500) / 1000), whole);
  }
  // A block longer than the duration (a slow slot of a resource working
  // beside the main one stretches it) still holds the piece's work once.
  return quantity * static_cast<double>(std::min(covered, whole)) / static_cast<double>(whole);
}

}  // namespace aps
