/*
 * The default generator builds a schedule through the object pool and initialises it before
 * handing it out; the assign generator builds none, so callers of either must expect null.
 */
#include "algorithm/strategy/ScheduleGenerators.h"

#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/OperationSchedule.h"

namespace algorithm {

boost::shared_ptr<aps::OperationSchedule> DefaultScheduleGenerator::generate(const Parameter& parameter) const {
  const boost::shared_ptr<aps::OperationSchedule> schedule =
      aps::TBQ_SharedNew<aps::OperationSchedule>(parameter.operation, parameter.candidateResources);
  schedule->init();
  return schedule;
}

boost::shared_ptr<aps::OperationSchedule> ScheduleGenerator4Assign::generate(const Parameter&) const {
  return nullptr;
}

}  // namespace algorithm
