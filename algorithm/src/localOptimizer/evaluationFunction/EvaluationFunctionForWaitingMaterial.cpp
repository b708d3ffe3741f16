/*
 * Scores the idle time on the main resource between an operation's begin and the end of the piece
 * planned before it.
 */
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForWaitingMaterial.h"

#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "localOptimizer/evaluationFunction/DelayScore.h"
#include "localOptimizer/evaluationFunction/MainPlanPieces.h"
#include "strategy/resource/CandidateValues.h"

namespace algorithm {

double EvaluationFunctionForWaitingMaterial::getScoreWithoutWeight(const aps::Operation* operation,
                                                                   const aps::ApsContext*) const {
  const boost::shared_ptr<aps::OperationSchedule>& schedule = operation->getSchedule();
  if (!schedule) return MIN_SCORE;
  const aps::Resource* resource = mainResourceOf(*schedule);
  // Waiting is measured only on finite resources of type SINGLE; others score neutral.
  if (!resource || resource->getType() != aps::Resource::SINGLE || resource->isInfinity()) return 0.0;
  const MainPlanPieces plan = mainPlanPieces(*schedule);
  if (!plan.found()) return MIN_SCORE;
  // Nothing precedes the first piece, and the index below would run under zero.
  if (plan.first == 0) return 0.0;
  // A begin at 10:00 after a piece that ended at 09:30 scores -1800.
  return delayScore(schedule->beginTime() - plan.pieces[plan.first - 1]->endTime());
}

}  // namespace algorithm
