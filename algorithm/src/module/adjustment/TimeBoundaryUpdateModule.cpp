/*
 * Hands the planning begin and end time of the context to the operations reached through its work
 * orders and their plan units. Orders, units and operations are dereferenced unchecked, so those
 * lists must hold no null pointers.
 */
#include "algorithm/module/TimeBoundaryUpdateModule.h"

#include "kernel/obj/Operation.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/WorkOrder.h"

namespace algorithm {

void TimeBoundaryUpdateModule::setBind(objweave::Binder*, bool) {}

void TimeBoundaryUpdateModule::processSpec(aps::ApsContext* context) {
  for (const boost::shared_ptr<aps::WorkOrder>& order : context->workOrders) {
    for (const boost::shared_ptr<aps::PlanUnit>& unit : order->planUnits) {
      for (const boost::shared_ptr<aps::Operation>& operation : unit->operations) {
        const boost::posix_time::ptime end = context->endTime();
        const boost::posix_time::ptime begin = context->beginTime();
        operation->updateTimeBound(begin, end);
      }
    }
  }
}

}  // namespace algorithm
