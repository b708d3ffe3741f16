/*
 * Builds reverse ranges over a located operation's sequence, running from a chosen start to the
 * head of the sequence. Both public functions work out just the start and leave the rest to one
 * helper, which copies the located record into the range. Neither changes the sequence.
 */
#include "localOptimizer/optimizer/NeighbourWalks.h"

#include <set>
#include <string>

#include "kernel/obj/OperationSchedule.h"

namespace algorithm {
namespace neighbour_walks {

namespace {

OptimizerBase::ReverseRange reverseFrom(const OptimizerBase::OperationWithContainer& located,
                                        OptimizerBase::ReversePosition begin) {
  OptimizerBase::ReverseRange range;
  range.container = located;
  range.begin = begin;
  range.end = located.operations->rend();
  range.operation = located.operation;
  return range;
}

}  // namespace

OptimizerBase::ReverseRange toHead(const OptimizerBase::OperationWithContainer& located) {
  // Position + 1 would step past the end, so an operation not held gets a begin equal to rend.
  if (located.position == located.operations->end()) return reverseFrom(located, located.operations->rend());
  // A reverse position built from a forward one stands on the element before it.
  return reverseFrom(located, OptimizerBase::ReversePosition(located.position + 1));
}

OptimizerBase::ReverseRange fromBlockingNeighbour(const OptimizerBase::OperationWithContainer& located) {
  if (located.position == located.operations->end()) return reverseFrom(located, located.operations->rend());
  const aps::Operation& operation = **located.position;
  std::set<std::string> predecessors;
  if (const boost::shared_ptr<std::vector<aps::Operation*>>& prevs = operation.getPrev4Routing()) {
    for (const aps::Operation* prev : *prevs) {
      if (prev) predecessors.insert(prev->getId());
    }
  }
  const boost::posix_time::ptime earliest = located.operation->getEarliestStart();
  // The first element tested is the located one itself: with an earliest start of 08:00 and its
  // own begin at 09:00 the walk stops at once.
  OptimizerBase::ReversePosition at(located.position + 1);
  for (; at != located.operations->rend(); ++at) {
    const aps::Operation& element = **at;
    if (predecessors.count(element.getId())) break;
    const boost::shared_ptr<aps::OperationSchedule>& schedule = element.getSchedule();
    // The comparison is strict, so an element beginning exactly at the earliest start is passed
    // over, as is one without a placement.
    if (schedule && earliest < schedule->beginTime()) break;
  }
  return reverseFrom(located, at);
}

}  // namespace neighbour_walks
}  // namespace algorithm
