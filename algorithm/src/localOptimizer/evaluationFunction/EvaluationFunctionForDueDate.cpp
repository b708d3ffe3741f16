/*
 * Scores how late an operation ends, with 0 for being on time. With kpiForDay set, it counts
 * calendar days past the work order's due date; otherwise it counts seconds past the operation's
 * own latest end.
 */
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForDueDate.h"

#include <boost/date_time/gregorian/gregorian_types.hpp>

#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/WorkOrder.h"
#include "localOptimizer/evaluationFunction/DelayScore.h"
#include "localOptimizer/evaluationFunction/WorkOrderSpan.h"
#include "objweave/Binder.h"

namespace algorithm {

void EvaluationFunctionForDueDate::setBind(objweave::Binder* binder, bool decoding) {
  binder->bind("kpiForDay", kpiForDay, &kpiForDay);
  EvaluationFunctionWithWeight::setBind(binder, decoding);
}

double EvaluationFunctionForDueDate::getScoreWithoutWeight(const aps::Operation* operation,
                                                           const aps::ApsContext*) const {
  const boost::shared_ptr<aps::OperationSchedule>& schedule = operation->getSchedule();
  if (!schedule) return MIN_SCORE;
  const boost::shared_ptr<aps::WorkOrder> order = workOrderOfScored(*operation);
  if (!order) return 0.0;
  const boost::posix_time::ptime end = schedule->endTime();
  if (kpiForDay) {
    const boost::gregorian::date due = order->dueDate.date();
    // Checked before the end, so an order without a usable due date stays neutral even if the
    // placement's end is broken.
    if (due.is_special()) return 0.0;
    if (end.is_not_a_date_time()) return MIN_SCORE;
    // Only dates count: with a due date of 10 May, an end at 23:59 that day scores 0 and an end at
    // 00:05 on 11 May scores -1.
    const long daysLate = (end.date() - due).days();
    return daysLate > 0 ? static_cast<double>(-daysLate) : 0.0;
  }
  const boost::posix_time::ptime latest = operation->getLatestEnd();
  const boost::posix_time::time_duration late = end - latest;
  // This has to come before the comparison below, which is false for a not-a-date-time value and
  // would let a broken placement score 0.0 as if on time.
  if (late.is_not_a_date_time()) return MIN_SCORE;
  if (!(latest < end)) return 0.0;
  return delayScore(late);
}

}  // namespace algorithm
