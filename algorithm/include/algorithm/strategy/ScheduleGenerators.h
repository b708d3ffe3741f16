#pragma once

#include "kernel/strategy/IScheduleGenerator.h"

namespace algorithm {

// The working generator: a fresh placement from the schedule pool, its
// pieces sized by init(). The handle gives the schedule back to the pool
// when the last owner drops it, so a caller cannot leak or double-free it.
// Keeps no state; safe from several threads (the pool locks itself).
class DefaultScheduleGenerator : public aps::IScheduleGenerator {
 public:
  boost::shared_ptr<aps::OperationSchedule> generate(const Parameter& parameter) const override;
};

// Stands where an assignment-driven generator would go; it makes nothing,
// and callers must treat its empty answer as "no placement".
class ScheduleGenerator4Assign : public aps::IScheduleGenerator {
 public:
  boost::shared_ptr<aps::OperationSchedule> generate(const Parameter& parameter) const override;
};

}  // namespace algorithm
