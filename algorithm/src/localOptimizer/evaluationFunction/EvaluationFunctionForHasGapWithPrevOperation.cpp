/*
 * Scores how far an operation lies behind the earliest begin and end its schedule reports, taking
 * the larger of the two gaps.
 */
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForHasGapWithPrevOperation.h"

#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "localOptimizer/evaluationFunction/DelayScore.h"

namespace algorithm {

double EvaluationFunctionForHasGapWithPrevOperation::getScoreWithoutWeight(const aps::Operation* operation,
                                                                           const aps::ApsContext*) const {
  const boost::shared_ptr<aps::OperationSchedule>& schedule = operation->getSchedule();
  if (!schedule) return MIN_SCORE_NOT_ASSIGNED;
  // With no routing predecessor there is no gap to measure; 1.0 ranks just above the 0.0 of a zero
  // gap.
  if (schedule->getPrev4Routing().empty()) return 1.0;
  boost::posix_time::time_duration gap = schedule->beginTime() - schedule->getEarlistBeginTime();
  const boost::posix_time::ptime earliestEnd = schedule->getEarlistEndTime();
  if (!earliestEnd.is_not_a_date_time()) {
    const boost::posix_time::time_duration endGap = schedule->endTime() - earliestEnd;
    // A begin gap of 60 s and an end gap of 300 s score -300. A not-a-date-time begin gap never
    // compares as less, so it stays and delayScore gives it the lowest score.
    if (gap < endGap) gap = endGap;
  }
  return delayScore(gap);
}

}  // namespace algorithm
