/*
 * Charges a fixed cost when an operation's original schedule, not its current one, ends too many
 * days before the work order is due. Operations without an original schedule or an order score 0.
 */
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForInventory.h"

#include <boost/date_time/gregorian/gregorian_types.hpp>

#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/WorkOrder.h"
#include "localOptimizer/evaluationFunction/WorkOrderSpan.h"
#include "objweave/Binder.h"

namespace algorithm {

void EvaluationFunctionForInventory::setBind(objweave::Binder* binder, bool decoding) {
  binder->bind("toleranceDays", toleranceDays, &toleranceDays);
  binder->bind("defaultCost", defaultCost, &defaultCost);
  EvaluationFunctionWithWeight::setBind(binder, decoding);
}

double EvaluationFunctionForInventory::getScoreWithoutWeight(const aps::Operation* operation,
                                                             const aps::ApsContext*) const {
  const boost::shared_ptr<aps::OperationSchedule>& saved = operation->getOrignalSchedule();
  if (!saved) return 0.0;
  const boost::shared_ptr<aps::WorkOrder> order = workOrderOfScored(*operation);
  if (!order) return 0.0;
  const boost::gregorian::date due = order->dueDate.date();
  const boost::gregorian::date end = saved->endTime().date();
  // A missing date on either side is charged like an end that is too early.
  if (due.is_not_a_date() || end.is_not_a_date()) return defaultCost;
  const boost::gregorian::date_duration early = due - end;
  // Infinite dates have no day count to compare, so the sign decides: a due date infinitely before
  // the end is free, one infinitely after it costs.
  if (early.is_special()) return early.is_negative() ? 0.0 : defaultCost;
  // The tolerance itself is still free: with toleranceDays 3 and a due date on the 10th, an end on
  // the 7th scores 0 and one on the 6th scores defaultCost.
  return early.days() > toleranceDays ? defaultCost : 0.0;
}

}  // namespace algorithm
