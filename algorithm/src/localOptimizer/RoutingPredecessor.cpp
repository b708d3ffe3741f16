/*
 * Picks, among an operation's routing predecessors, the placed one that ends last, in one pass
 * without changing anything.
 */
#include "localOptimizer/RoutingPredecessor.h"

#include <vector>

#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"

namespace algorithm {
namespace routing_predecessor {

const aps::Operation* lastEnding(const aps::Operation* operation) {
  const boost::shared_ptr<std::vector<aps::Operation*>>& prevs = operation->getPrev4Routing();
  if (!prevs) return nullptr;
  const aps::Operation* latest = nullptr;
  for (const aps::Operation* prev : *prevs) {
    if (!prev || !prev->getSchedule()) continue;
    // The strict comparison keeps the earlier listed predecessor when two end at the same time; >=
    // would pick the later one.
    if (!latest || prev->getSchedule()->endTime() > latest->getSchedule()->endTime()) latest = prev;
  }
  return latest;
}

}  // namespace routing_predecessor
}  // namespace algorithm
