/*
 * Scores a candidate placement by the operations next to it in its routing, not by its neighbours
 * on the resource. One score tells on how many sides of the routing an operation is placed on the
 * candidate's line; the other adds up the gaps from the previous steps and negates the sum, so
 * that a longer total gives a lower value. Both work from the candidate's operation and fall back
 * to 0.0 when there is none.
 */
#include "algorithm/strategy/resource/ResourceCompareByRouting.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <string>
#include <vector>

#include "kernel/obj/CombinationOperation.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "objweave/Binder.h"
#include "strategy/resource/CandidateValues.h"

namespace algorithm {

namespace {

// The list itself and its elements can both be null, so users check the two separately.
typedef boost::shared_ptr<std::vector<aps::Operation*>> Routing;

// Whether one of the placed routing neighbours stands on `line`.
bool anyOnLine(const Routing& neighbours, const std::string& line) {
  if (!neighbours) return false;
  for (const aps::Operation* neighbour : *neighbours) {
    // A neighbour without a schedule has no resource yet and so cannot stand on a line.
    if (!neighbour || !neighbour->getSchedule()) continue;
    const aps::Resource* resource = mainResourceOf(*neighbour->getSchedule());
    if (resource && resource->line == line) return true;
  }
  return false;
}

}  // namespace

// Gives 0.0 when no side is on the line, 1.0 when one side is, whichever it is, and 2.0 when both
// are.
double ResourceCompareBySameLineFirst::getCompareValue(const CompareParameter& parameter) const {
  const aps::OperationSchedule& candidate = *parameter.schedule;
  const aps::Operation* operation = candidate.getOperation();
  const aps::Resource* resource = mainResourceOf(candidate);
  if (!operation || !resource) return 0.0;
  const std::string& line = resource->line;
  // The step k makes a same-line successor count as the second side only
  // when the predecessor already counted as the first.
  double value = 0.0;
  double step = 1.0;
  if (anyOnLine(operation->getPrev4Routing(), line)) {
    value = 1.0;
    step = 2.0;
  }
  // Replaces the value and does not add to it: step already holds 2.0 when the predecessor side
  // matched.
  if (anyOnLine(operation->getNext4Routing(), line)) value = step;
  return value;
}

double ResourceCompareByTransport::getCompareValue(const CompareParameter& parameter) const {
  const aps::OperationSchedule& candidate = *parameter.schedule;
  const aps::Operation* operation = candidate.getOperation();
  // A configured tag limits the rule to operations carrying it; the others get 0.0, the same value
  // as a total gap of zero.
  if (!operation || (tag && !operation->hasTag(*tag))) return 0.0;
  const Routing& previous = operation->getPrev4Routing();
  if (!previous) return 0.0;
  aps::CandidateResources* candidates = candidate.getCandidateResources().get();
  boost::posix_time::time_duration total(0, 0, 0);
  // Held as a shared pointer so that the parent outlives the reference to its routing taken below.
  // With no parent the cast gives null and the plain branch runs.
  const boost::shared_ptr<aps::Operation> parent = operation->getParentOperationPtr();
  if (dynamic_cast<const kernel::CombinationOperation*>(parent.get())) {
    // A piece of a combination run follows every piece of the run's
    // previous steps, whichever of them it was cut from.
    const Routing& runPrevious = parent->getPrev4Routing();
    if (runPrevious) {
      for (const aps::Operation* step : *runPrevious) {
        if (!step) continue;
        for (const boost::shared_ptr<aps::Operation>& piece : step->getSplittedOperations()) {
          if (piece) total += piece->getGap(operation, candidates, true);
        }
      }
    }
  } else {
    // Outside a combination run each direct previous step adds its gap once, so two steps with
    // gaps of 60 and 90 seconds give -150.
    for (const aps::Operation* step : *previous) {
      if (step) total += step->getGap(operation, candidates, true);
    }
  }
  return -wholeSeconds(total);
}

void ResourceCompareByTransport::setBind(objweave::Binder* binder, bool decoding) {
  binder->bind("tag", tag);
  aps::ResourceCompareStrategy::setBind(binder, decoding);
}

}  // namespace algorithm
