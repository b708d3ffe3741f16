#pragma once

#include "kernel/obj/WorkSchedule.h"

namespace aps {

// Time kept free around an operation (waiting, cooling). A placement does
// not hold buffers among its pieces; they exist to occupy a resource's
// timeline on their own.
class BufferSchedule : public WorkSchedule {
 public:
  using WorkSchedule::WorkSchedule;
  ~BufferSchedule() override;

  ScheduleTypeEnum::Type type() const override { return ScheduleTypeEnum::bufferSchedule; }
  boost::shared_ptr<Schedule> clone() const override;
};

}  // namespace aps
