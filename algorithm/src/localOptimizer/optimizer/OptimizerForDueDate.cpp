/*
 * Looks for a better place for an operation that begins later than its earliest begin time.
 * optimize locates the operation in its sequence, gives up at the head, and otherwise leaves the
 * search to optimizerPrev, with the reverse range taken from the blocking neighbour.
 */
#include "algorithm/localOptimizer/optimizer/OptimizerForDueDate.h"

#include <boost/make_shared.hpp>

#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForDueDate.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "localOptimizer/optimizer/NeighbourWalks.h"

namespace algorithm {

bool OptimizerForDueDate::optimize(aps::Operation* operation, aps::ApsContext* context,
                                   aps::IEvaluationFunction* evaluation, double& best) const {
  const OperationWithContainer located = getOperationInfo(operation);
  // The head of the sequence has no predecessor to move ahead of.
  if (located.position == located.operations->begin()) return false;
  return optimizerPrev(located, context, best, evaluation);
}

bool OptimizerForDueDate::adjustable(const boost::shared_ptr<aps::Operation>& operation) const {
  if (!OptimizerBase::adjustable(operation)) return false;
  const boost::shared_ptr<aps::OperationSchedule>& schedule = operation->getSchedule();
  // Strictly earlier: an operation without a placement, or one already beginning at its earliest
  // time, is refused.
  return schedule && schedule->getEarlistBeginTime() < schedule->beginTime();
}

boost::shared_ptr<aps::IEvaluationFunction> OptimizerForDueDate::genEvaluationFunction() const {
  return boost::make_shared<EvaluationFunctionForDueDate>();
}

OptimizerBase::ReverseRange OptimizerForDueDate::getReverseIteratorRange(const OperationWithContainer& located) const {
  return neighbour_walks::fromBlockingNeighbour(located);
}

}  // namespace algorithm
