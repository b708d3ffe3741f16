#pragma once

#include "kernel/obj/WorkSchedule.h"

namespace aps {

// The processing itself. It decides how much of the operation's quantity a
// piece carries: all of it, unless the operation may be cut into pieces of a
// minimum duration, in which case a piece carries the share of the quantity
// that its occupied time is of its duration.
class ProcessSchedule : public WorkSchedule {
 public:
  using WorkSchedule::WorkSchedule;
  ~ProcessSchedule() override;

  ScheduleTypeEnum::Type type() const override { return ScheduleTypeEnum::processSchedule; }
  boost::shared_ptr<Schedule> clone() const override;
  // A duration under one second carries the whole quantity: a share of
  // nothing is not defined. A block longer than the duration carries the
  // whole quantity too, never more.
  double getQuantity() const override;
  // The work `block` holds for this piece, as getQuantity counts it: the
  // least any resource of its combination that takes the process counts
  // there (effective work on a resource with variable working hours, else
  // the calendar length); the calendar length when it has no such resource.
  boost::posix_time::time_duration workIn(const Block& block) const;
};

}  // namespace aps
