/*
 * Scores the changeover time tied to an operation on its main resource, as minus the seconds. It
 * adds the operation's own setup and cleanup to the setup of the piece that follows it and the
 * cleanup of the piece before it. An unplaced operation, or a resource without switchDur, scores
 * 0.
 */
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForSwitchTask.h"

#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/WorkSchedule.h"
#include "localOptimizer/evaluationFunction/DelayScore.h"
#include "localOptimizer/evaluationFunction/MainPlanPieces.h"
#include "strategy/resource/CandidateValues.h"

namespace algorithm {

double EvaluationFunctionForSwitchTask::getScoreWithoutWeight(const aps::Operation* operation,
                                                              const aps::ApsContext*) const {
  const boost::shared_ptr<aps::OperationSchedule>& schedule = operation->getSchedule();
  if (!schedule) return 0.0;
  const aps::Resource* resource = mainResourceOf(*schedule);
  if (!resource || !resource->switchDur) return 0.0;

  boost::posix_time::time_duration total(0, 0, 0);
  for (aps::ScheduleTypeEnum::Type own :
       {aps::ScheduleTypeEnum::setupSchedule, aps::ScheduleTypeEnum::cleanupSchedule}) {
    if (const aps::WorkSchedule* piece = schedule->getSchedule(own)) total += piece->getDur();
  }

  const MainPlanPieces plan = mainPlanPieces(*schedule);
  // A placement that its own plan does not contain cannot be judged and gets the lowest score.
  if (!plan.found()) return MIN_SCORE;
  std::size_t after = plan.first;
  while (after < plan.pieces.size() && plan.pieces[after]->getOperation() == operation) ++after;
  // Only the piece directly after the operation's own run counts, and only if it is a setup.
  if (after < plan.pieces.size() && plan.pieces[after]->type() == aps::ScheduleTypeEnum::setupSchedule) {
    total += plan.pieces[after]->getDur();
  }
  for (std::size_t before = plan.first; before > 0; --before) {
    const aps::Schedule* piece = plan.pieces[before - 1];
    // Skips the operation's own pieces; the first piece of another operation then ends the search,
    // whether or not it is a cleanup. Own setup of 10 min, next setup of 5 min and previous
    // cleanup of 3 min score -1080.
    if (piece->getOperation() == operation) continue;
    if (piece->type() == aps::ScheduleTypeEnum::cleanupSchedule) total += piece->getDur();
    break;
  }
  return delayScore(total);
}

}  // namespace algorithm
