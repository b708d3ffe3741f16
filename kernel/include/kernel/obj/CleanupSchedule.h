#pragma once

#include "kernel/obj/WorkSchedule.h"

namespace aps {

// The cleanup after processing, which leaves the resource ready for the next
// operation. Resources that need no cleanup leave it out through their
// sub-task types.
class CleanupSchedule : public WorkSchedule {
 public:
  using WorkSchedule::WorkSchedule;
  ~CleanupSchedule() override;

  ScheduleTypeEnum::Type type() const override { return ScheduleTypeEnum::cleanupSchedule; }
  boost::shared_ptr<Schedule> clone() const override;
};

}  // namespace aps
