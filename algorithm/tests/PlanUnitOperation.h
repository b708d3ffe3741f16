#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "fakes/StubOperation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/WorkOrder.h"

namespace algorithmtest {

// A stand-in operation of a work order and plan unit, with the work,
// placement, routing predecessors, time window and last placement the test
// sets. It refers to its orders
// weakly: plan units hold their operations, and a strong link back would
// keep all of them alive.
class PlanUnitOperation : public fakes::StubOperation {
 public:
  using StubOperation::StubOperation;

  boost::weak_ptr<aps::WorkOrder> workOrder;
  boost::weak_ptr<aps::PlanUnit> planUnit;
  time_duration work{0, 0, 0};
  boost::shared_ptr<aps::OperationSchedule> schedule;
  boost::shared_ptr<std::vector<aps::Operation*>> prevs;
  ptime earliest;
  ptime latest;
  boost::shared_ptr<LastScheduleInfo> last;

  boost::shared_ptr<aps::WorkOrder> getWorkOrder() const override { return workOrder.lock(); }
  boost::shared_ptr<aps::PlanUnit> getPlanUnit() const override { return planUnit.lock(); }
  const time_duration& getMaxProcessDur() const override { return work; }
  const boost::shared_ptr<aps::OperationSchedule>& getSchedule() const override { return schedule; }
  const boost::shared_ptr<std::vector<aps::Operation*>>& getPrev4Routing() const override { return prevs; }
  ptime getEarliestStart() const override { return earliest; }
  ptime getLatestEnd() const override { return latest; }
  const boost::shared_ptr<LastScheduleInfo>& getLastScheduledInfo() const override { return last; }
};

}  // namespace algorithmtest
