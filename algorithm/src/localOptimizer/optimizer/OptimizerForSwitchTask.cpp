#include "algorithm/localOptimizer/optimizer/OptimizerForSwitchTask.h"

#include <boost/make_shared.hpp>

#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForSwitchTask.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "localOptimizer/optimizer/NeighbourWalks.h"
#include "strategy/resource/CandidateValues.h"

namespace algorithm {

bool OptimizerForSwitchTask::optimize(aps::Operation* operation, aps::ApsContext* context,
                                      aps::IEvaluationFunction* evaluation, double& best) const {
  const OperationWithContainer located = getOperationInfo(operation);
  const boost::shared_ptr<aps::Operation>& self = located.operation;
  if (!adjustable(self)) return false;
  const aps::Resource* resource = mainResourceOf(*operation->getSchedule());
  if (!resource || !resource->switchDur) return false;
  const std::vector<aps::Operation*> sequence = numberSequence(located);

  if (located.position != located.operations->begin()) {
    const ReverseRange back = getReverseIteratorRange(located);
    const ReversePosition first = getPrevOperation(back, self);
    if (!neighbour_walks::isOperationItself(first, back.end, *self)) return false;
    if (neighbour_walks::tryAlongRange(*this, back, first, self, true, context, sequence, best, evaluation)) {
      return true;
    }
  }
  const ForwardRange forward = getIteratorRange(located);
  return neighbour_walks::tryAlongRange(*this, forward, getNextOperation(forward, self), self, false, context, sequence,
                                        best, evaluation);
}

boost::shared_ptr<aps::IEvaluationFunction> OptimizerForSwitchTask::genEvaluationFunction() const {
  return boost::make_shared<EvaluationFunctionForSwitchTask>();
}

bool OptimizerForSwitchTask::canSwap(const boost::shared_ptr<aps::Operation>& candidate,
                                     const boost::shared_ptr<aps::Operation>& reference,
                                     const boost::shared_ptr<aps::Operation>& current) const {
  return neighbour_walks::unlockedWithSameProduct(*candidate, *reference, *current);
}

OptimizerBase::ReverseRange OptimizerForSwitchTask::getReverseIteratorRange(
    const OperationWithContainer& located) const {
  return neighbour_walks::toHead(located);
}

}  // namespace algorithm
