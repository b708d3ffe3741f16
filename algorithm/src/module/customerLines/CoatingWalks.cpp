/*
 * Collects the operations that follow a given one in the routing, at whatever depth, by a
 * depth-first walk with its own stack instead of recursion. Direct successors are appended
 * together before the walk descends: with A leading to B and C, and B to D, the output is B, C, D.
 * The visits object carries over between calls, so walks sharing it append nothing twice.
 */
#include "algorithm/module/CoatingWalks.h"

#include <cstddef>

#include <boost/shared_ptr.hpp>

#include "kernel/obj/DumoRouting.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/Schedule.h"

namespace algorithm {

void appendSuccessors(const aps::Operation* start, std::vector<aps::Operation*>& out, SuccessorVisits& visits) {
  struct Frame {
    const std::vector<aps::Operation*>* successors;
    std::size_t next;
  };
  std::vector<Frame> path;
  // Lists the operation's successors not listed yet, then stands on it.
  const auto expand = [&out, &visits, &path](const aps::Operation* operation) {
    const boost::shared_ptr<std::vector<aps::Operation*>>& successors = operation->getNext4Routing();
    if (!successors) return;
    for (aps::Operation* successor : *successors) {
      if (successor && visits.listed.insert(successor).second) out.push_back(successor);
    }
    path.push_back({successors.get(), 0});
  };
  // Listing the start first keeps a routing loop from appending it to its own successors.
  visits.listed.insert(start);
  if (!visits.expanded.insert(start).second) return;
  expand(start);
  while (!path.empty()) {
    Frame& top = path.back();
    if (top.next == top.successors->size()) {
      path.pop_back();
      continue;
    }
    // Fetched before expand runs, because its push_back may reallocate path and leave top
    // dangling.
    const aps::Operation* successor = (*top.successors)[top.next++];
    if (successor && visits.expanded.insert(successor).second) expand(successor);
  }
}

void appendSuccessors(const aps::Operation* start, std::vector<aps::Operation*>& out) {
  SuccessorVisits visits;
  appendSuccessors(start, out, visits);
}

bool feedsCoating(const aps::Schedule& schedule) { return aps::nextHasDumo(schedule.getOperation()); }

}  // namespace algorithm
