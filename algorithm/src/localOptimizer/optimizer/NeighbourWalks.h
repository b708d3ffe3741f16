#pragma once

#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "algorithm/localOptimizer/optimizer/OptimizerBase.h"
#include "kernel/obj/Operation.h"

namespace aps {
class ApsContext;
class IEvaluationFunction;
}  // namespace aps

namespace algorithm {
namespace neighbour_walks {

// Trials of `operation` after the elements of `range` that the optimiser's
// `canSwap` lets stand as its neighbour, from `from` (a qualifying element)
// on, nearest first, until one is kept: at most "maxSearchCount" positions
// are visited. With `tryItself` false the operation's own position is
// visited without a trial, which still costs a visit.
template <class Range, class It>
bool tryAlongRange(const OptimizerBase& optimizer, const Range& range, It from,
                   const boost::shared_ptr<aps::Operation>& operation, bool tryItself, aps::ApsContext* context,
                   const std::vector<aps::Operation*>& sequence, double& best, aps::IEvaluationFunction* evaluation) {
  std::uint64_t visits = 0;
  for (It at = from; at != range.end && visits < optimizer.getMaxSearchCount(); ++visits) {
    const bool itself = (*at)->getId() == operation->getId();
    if ((tryItself || !itself) && optimizer.adjust(operation, *at, context, sequence, best, evaluation)) return true;
    do {
      ++at;
    } while (at != range.end && !optimizer.canSwap(*at, operation, range.operation));
  }
  return false;
}

// The reverse stretch from the located operation back to the first of its
// sequence, the operation itself first. Both stretches are empty for an
// operation its sequence does not hold.
OptimizerBase::ReverseRange toHead(const OptimizerBase::OperationWithContainer& located);

// The reverse stretch from the first element, walking back from the located
// operation itself, that either is one of its routing predecessors or
// begins after the operation's earliest start, back to the first of the
// sequence; empty when no element stops the walk. Elements passed over could
// run before the operation anyway, so placing it behind them gains nothing.
OptimizerBase::ReverseRange fromBlockingNeighbour(const OptimizerBase::OperationWithContainer& located);

}  // namespace neighbour_walks
}  // namespace algorithm
