#include "localOptimizer/evaluationFunction/WorkOrderSpan.h"

#include <vector>

#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/WorkOrder.h"

namespace algorithm {

namespace {

using boost::posix_time::ptime;

// The operation whose placement bounds `unit` at one side: the first or
// last operation, and for the order's first unit that operation's first or
// last split piece. Null when there is none to read.
const aps::Operation* workOrderSpanEdge(const aps::PlanUnit& unit, bool firstUnit, bool front) {
  const std::vector<boost::shared_ptr<aps::Operation>>& operations = unit.operations;
  if (operations.empty()) return nullptr;
  const aps::Operation* edge = (front ? operations.front() : operations.back()).get();
  if (!edge || !firstUnit) return edge;
  const std::vector<boost::shared_ptr<aps::Operation>>& pieces = edge->getSplittedOperations();
  if (pieces.empty()) return nullptr;
  return (front ? pieces.front() : pieces.back()).get();
}

// The earliest begin (front) or latest end (back) over the order's units.
boost::optional<ptime> workOrderSpanBound(const aps::WorkOrder& order, bool front) {
  if (order.planUnits.empty()) return boost::none;
  ptime bound;
  for (std::size_t i = 0; i < order.planUnits.size(); ++i) {
    if (!order.planUnits[i]) return boost::none;
    const aps::Operation* edge = workOrderSpanEdge(*order.planUnits[i], i == 0, front);
    if (!edge || !edge->getSchedule()) return boost::none;
    const ptime at = front ? edge->getSchedule()->beginTime() : edge->getSchedule()->endTime();
    if (i == 0 || (front ? at < bound : at > bound)) bound = at;
  }
  return bound;
}

}  // namespace

boost::optional<ptime> workOrderSpanBegin(const aps::WorkOrder& order) { return workOrderSpanBound(order, true); }

boost::optional<ptime> workOrderSpanEnd(const aps::WorkOrder& order) { return workOrderSpanBound(order, false); }

boost::shared_ptr<aps::WorkOrder> workOrderOfScored(const aps::Operation& operation) {
  if (!operation.getPlanUnit()) return boost::shared_ptr<aps::WorkOrder>();
  return operation.getWorkOrder();
}

}  // namespace algorithm
