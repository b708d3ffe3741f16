/*
 * Penalises a tagged operation whose spec value differs from that of the operation just before it
 * in the plan. Only operations that carry at least one of the configured tags are looked at, and
 * both neighbours come from an OperationContainer.
 */
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForSpecBoundaries.h"

#include <algorithm>

#include "algorithm/localOptimizer/OperationContainer.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Spec.h"
#include "objweave/Binder.h"

namespace algorithm {

namespace {

constexpr double kSpecBoundaryPenalty = -10.0;

}  // namespace

void EvaluationFunctionForSpecBoundaries::setBind(objweave::Binder* binder, bool) {
  static const std::vector<std::string> noTags;
  static const std::vector<aps::SpecKey> noSpecs;
  binder->bind("tags", tags, &noTags);
  binder->bind("specsMustContinue", specsMustContinue, &noSpecs);
}

double EvaluationFunctionForSpecBoundaries::getScoreWithoutWeight(const aps::Operation* operation,
                                                                  const aps::ApsContext*) const {
  const std::set<std::string>& carried = operation->getTags();
  // With no tags configured none_of is true, so the function then scores 0 for every operation.
  if (std::none_of(tags.begin(), tags.end(), [&](const std::string& tag) { return carried.count(tag) != 0; })) {
    return 0.0;
  }
  // The container reads the placement to find the plan, so it must not be built without one.
  if (!operation->getSchedule()) return 0.0;
  OperationContainer neighbours(operation);
  // The order of these two calls matters: prev() steps back to the neighbour and next() returns to
  // the operation itself. For the first operation of the plan prev() gives null and the score is
  // 0.
  const boost::shared_ptr<aps::Operation> before = neighbours.prev();
  const boost::shared_ptr<aps::Operation> self = neighbours.next();
  if (!before || !self) return 0.0;
  for (const aps::SpecKey& key : specsMustContinue) {
    const aps::Spec* previous = before->getSpec(key);
    // Keys the neighbour lacks are passed over; the first one it has settles the score.
    if (!previous) continue;
    const aps::Spec* own = self->getSpec(key);
    if (!own || own->value == previous->value) return 0.0;
    return kSpecBoundaryPenalty;
  }
  return 0.0;
}

}  // namespace algorithm
