#pragma once

#include "kernel/obj/WorkSchedule.h"

namespace aps {

// The setup before processing: changes a resource over for the operation.
// Resources that take no setup leave it out through their sub-task types.
class SetupSchedule : public WorkSchedule {
 public:
  using WorkSchedule::WorkSchedule;
  ~SetupSchedule() override;

  ScheduleTypeEnum::Type type() const override { return ScheduleTypeEnum::setupSchedule; }
  boost::shared_ptr<Schedule> clone() const override;
};

}  // namespace aps
