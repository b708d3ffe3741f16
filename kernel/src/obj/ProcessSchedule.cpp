#include "kernel/obj/ProcessSchedule.h"

#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/TimeBlock4FixedDur.h"

namespace aps {

ProcessSchedule::~ProcessSchedule() = default;

boost::shared_ptr<Schedule> ProcessSchedule::clone() const { return cloneAs<ProcessSchedule>(); }

double ProcessSchedule::getQuantity() const {
  const double quantity = operation_->getQuantity();
  if (!operation_->getMinProcessDur() || time_block_->getTimeBlock().empty()) return quantity;
  const long whole = getDur().total_seconds();
  if (getDur().is_special() || whole < 1) return quantity;
  const boost::posix_time::time_duration worked = time_block_->getTimeBlock().getTotalDur();
  if (worked.is_special()) return quantity;
  const long covered = worked.total_seconds();
  return quantity * static_cast<double>(covered) / static_cast<double>(whole);
}

}  // namespace aps
