#pragma once

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "algorithm/module/LunMarProcessModule.h"
#include "kernel/obj/Operation.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"

namespace aps {
class IScheduleComparator;
class SchedulingParameter;
}

namespace lunmar {

// What every pass of the glass-line module shares: its clones, its
// backlogs, its orders made by name and the way it takes a piece down.

// Throws std::runtime_error naming the module when the context has no
// scheduling parameter (no "confLoader" ran): a clone could not copy it.
void requireSchedulingParameter(const aps::ApsContext& context);

// A clone of the context for one solver run, dumping under `suffix` below
// the context's folder (an empty suffix: in the context's folder). A context
// without a scheduling parameter is refused with std::runtime_error.
boost::shared_ptr<aps::ApsContext> passClone(const aps::ApsContext& context, const std::string& suffix);

// The direction the parameter plans in ("Positive" when none is set).
aps::DirectionEnum::Type directionOf(const aps::SchedulingParameter& parameter);

// Whether the backlog map holds the operation's id.
bool inMap(const OperationMap& backlog, const aps::Operation* operation);

// The status a pass gives the routing predecessors (`backwards`) or
// successors of a member of its group: "complete" (pending) for members and
// for operations outside the backlog, "feedback" (placed) for the backlog's
// others.
void markNeighbours(const aps::Operation& member, bool backwards,
                    const std::unordered_set<const aps::Operation*>& group, const OperationMap& backlog);

// The operations, each once, at its first place.
OperationList distinctOperations(const OperationList& operations);

// `clone`'s backlog becomes `backlog`, each operation once, and `solver`
// runs on it through the module frame (statistics, dumps).
void runPass(LunMarProcessModule::Solver& solver, aps::ApsContext& clone, const OperationList& backlog);

// The operation comparators a JSON list of one-member objects names, from
// the "Operation Compare Strategy" register.
std::vector<boost::shared_ptr<aps::DefaultOperationSelectStrategy::Comparator>> operationOrder(const char* json);

// The order of the infinite phase: operations tagged "已配对" first (by
// "compareByTags", which only a plug-in registers), then by the start of
// their last record.
extern const char* const kInfinityOrder;

// A new selection holding the comparators `json` names.
boost::shared_ptr<aps::DefaultOperationSelectStrategy> selectionBy(const char* json);

// Takes a split piece off the plan (its placement, when it has one, first
// forgetting the neighbours' switch pieces it replaced when `forget`) and
// hands it back to its parent.
void takeDownPiece(aps::Operation& piece, bool forget);

// The listed operations' own assign strategies, given back as they were
// when the scope ends, however it ends.
class OwnAssignStrategies {
 public:
  explicit OwnAssignStrategies(const OperationList& operations);
  ~OwnAssignStrategies();
  OwnAssignStrategies(const OwnAssignStrategies&) = delete;
  OwnAssignStrategies& operator=(const OwnAssignStrategies&) = delete;

 private:
  std::vector<std::pair<boost::shared_ptr<aps::Operation>, boost::shared_ptr<aps::OperationAssignStrategy>>> saved_;
};

// The context planned forwards while the scope lives. The glass line's
// passes place coating, its followers and the open work forwards from the
// plan's begin, and mirror only the predecessors' infinite phase: in the
// context's "Reverse" they would place a step before its predecessor ends.
// When the scope ends, however it ends, the parameter gets back its
// direction value and its three strategies, the selection and the
// placement initialised again with that value (the passes' clones
// re-initialise these shared strategies with directions of their own).
class PlannedForwards {
 public:
  explicit PlannedForwards(aps::SchedulingParameter& parameter);
  ~PlannedForwards();
  PlannedForwards(const PlannedForwards&) = delete;
  PlannedForwards& operator=(const PlannedForwards&) = delete;

 private:
  aps::SchedulingParameter& parameter_;
  const boost::shared_ptr<aps::DirectionEnum::Type> direction_;
  const boost::shared_ptr<aps::DefaultOperationSelectStrategy> order_;
  const boost::shared_ptr<aps::IScheduleComparator> ranking_;
  const boost::shared_ptr<aps::OperationAssignStrategy> placing_;
};

// Walks from `start` along predecessors (`backwards`) or successors, depth
// first and pre-order, calling `visit` once on every operation reached (not
// on `start`). This reaches what a walk along every path reaches, in the
// order of first visits, at the cost of the routing's size, and a routing
// that loops back ends.
template <class Visit>
void walkRouting(const aps::Operation& start, bool backwards, Visit&& visit) {
  const auto push = [backwards](const aps::Operation& operation, std::vector<aps::Operation*>& stack) {
    const boost::shared_ptr<std::vector<aps::Operation*>>& list =
        backwards ? operation.getPrev4Routing() : operation.getNext4Routing();
    if (!list) return;
    for (auto it = list->rbegin(); it != list->rend(); ++it) {
      if (*it) stack.push_back(*it);
    }
  };
  std::unordered_set<const aps::Operation*> seen{&start};
  std::vector<aps::Operation*> stack;
  push(start, stack);
  while (!stack.empty()) {
    aps::Operation* operation = stack.back();
    stack.pop_back();
    if (!seen.insert(operation).second) continue;
    visit(operation);
    push(*operation, stack);
  }
}

}  // namespace lunmar
