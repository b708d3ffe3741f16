/*
 * Tries to move an operation among its neighbours when its main resource carries changeover data.
 * An operation that is not adjustable, or whose resource has none, is turned away before any walk
 * starts.
 */
#include "algorithm/localOptimizer/optimizer/OptimizerForSwitchTask.h"

#include <boost/make_shared.hpp>

#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForSwitchTask.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "strategy/resource/CandidateValues.h"

namespace algorithm {

bool OptimizerForSwitchTask::optimize(aps::Operation* operation, aps::ApsContext* context,
                                      aps::IEvaluationFunction* evaluation, double& best) const {
  const OperationWithContainer located = getOperationInfo(operation);
  if (!adjustable(located.operation)) return false;
  const aps::Resource* resource = mainResourceOf(*operation->getSchedule());
  // Without switchDur the resource has no changeover table to gain from, so no trial is spent on
  // it.
  if (!resource || !resource->switchDur) return false;
  // At the head there is nothing to walk back over, so walkBack is false and only the forward walk
  // runs.
  const bool first = located.position == located.operations->begin();
  return walkBackThenForward(located, !first, false, context, best, evaluation);
}

boost::shared_ptr<aps::IEvaluationFunction> OptimizerForSwitchTask::genEvaluationFunction() const {
  return boost::make_shared<EvaluationFunctionForSwitchTask>();
}

}  // namespace algorithm
