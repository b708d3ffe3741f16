/*
 * Refuses a candidate resource whose production line does not fit the neighbours of the operation
 * in the routing. validate asks predecessorsAllow first and successorsAllow second, and the first
 * refusal ends the check. A neighbour counts when it is in the same plan unit or when a product
 * passes between the two. If it is already placed, the line of its resource decides; otherwise its
 * main candidates must leave a way to share the line.
 */
#include "algorithm/rule/UsabilityRule4Line.h"

#include <list>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/FailedReason.h"
#include "kernel/obj/InputProduct.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/OutputProduct.h"
#include "kernel/obj/PlanUnit.h"
#include "rule/UsabilityRuleSupport.h"

namespace algorithm {

namespace {

typedef std::vector<aps::Operation*> LineNeighbours;
// Chooses the direction: with a pointer to getPrev4Routing or getNext4Routing, one lookup serves
// both sides.
typedef const boost::shared_ptr<LineNeighbours>& (aps::Operation::*NeighbourList)() const;

// A split piece carries no routing of its own when the links were made on
// the operation it came from, so an empty list defers to the parent's; null
// when there is no list. The list is read in place, without a share: its
// operation (the parent while the piece is known to it) stands while a
// candidate is judged.
const LineNeighbours* neighboursOf(const aps::Operation& operation, NeighbourList list) {
  const boost::shared_ptr<LineNeighbours>& own = (operation.*list)();
  // A null list is returned as null without asking the parent; only a list that exists and is
  // empty goes on to it.
  if (!own || !own->empty()) return own.get();
  const boost::shared_ptr<aps::Operation> parent = operation.getParentOperationPtr();
  if (!parent) return nullptr;
  return ((*parent).*list)().get();
}

bool passesProduct(const std::vector<boost::shared_ptr<aps::OutputProduct>>& outputs,
                   const std::vector<boost::shared_ptr<aps::InputProduct>>& inputs) {
  for (const boost::shared_ptr<aps::OutputProduct>& output : outputs) {
    if (!output) continue;
    for (const boost::shared_ptr<aps::InputProduct>& input : inputs) {
      // One shared product id is enough, and null entries on either side are passed over.
      if (input && input->productId == output->productId) return true;
    }
  }
  return false;
}

bool inPlanUnit(const aps::Operation& neighbour, const aps::PlanUnit* unit) {
  // An operation without a plan unit matches no neighbour here, so its neighbours count by product
  // alone.
  if (unit == nullptr) return false;
  const aps::PlanUnit* own = neighbour.peekPlanUnit();
  return own && own->id == unit->id;
}

// The resource a placed operation stands on; null when the placement names
// none yet.
const aps::Resource* placedOn(const aps::OperationSchedule& schedule) {
  if (!schedule.getCandidateResources()) return nullptr;
  const boost::shared_ptr<aps::CandidateResource>& main = schedule.mainResource();
  return main ? main->resource().get() : nullptr;
}

const aps::Resource* lineResourceOf(const boost::shared_ptr<aps::CandidateResource>& candidate) {
  return candidate ? candidate->resource().get() : nullptr;
}

// False when a predecessor of the flow is, or can only be, on another line
// than `resource`.
bool predecessorsAllow(const aps::Operation& operation, const aps::PlanUnit* unit, const aps::Resource& resource) {
  const LineNeighbours* predecessors = neighboursOf(operation, &aps::Operation::getPrev4Routing);
  // No list of predecessors means there is no line to match.
  if (!predecessors) return true;
  const std::vector<boost::shared_ptr<aps::InputProduct>>& inputs = operation.getInputItems();
  for (const aps::Operation* predecessor : *predecessors) {
    if (predecessor == nullptr) continue;
    // A routing link alone does not bind the line: a neighbour of another plan unit that hands
    // over no product is skipped.
    if (!inPlanUnit(*predecessor, unit) && !passesProduct(predecessor->getOutputItems(), inputs)) continue;
    if (const boost::shared_ptr<aps::OperationSchedule>& schedule = predecessor->getSchedule()) {
      const aps::Resource* placed = placedOn(*schedule);
      // For predecessors it is the observeLineRules of the candidate under test that counts, not
      // that of the placed resource. A placement that names no resource yet cannot refuse.
      if (placed != nullptr && resource.observeLineRules && placed->line != resource.line) return false;
      continue;
    }
    bool reachable = false;
    for (const boost::shared_ptr<aps::CandidateResource>& candidate : predecessor->getMainCandidateResources()) {
      const aps::Resource* other = lineResourceOf(candidate);
      // One fitting candidate is enough. For a resource on line L1, predecessor candidates on L2
      // and L1 pass, while L2 and L3 leave reachable false. A resource that does not observe line
      // rules is satisfied by the first entry, whatever its line.
      if (!resource.observeLineRules || (other != nullptr && other->line == resource.line)) {
        reachable = true;
        break;
      }
    }
    // This also refuses when an unplaced predecessor has no main candidates at all, as the loop
    // then never sets reachable.
    if (!reachable) return false;
  }
  return true;
}

// The two refusals are kept apart because validate writes a failed reason for boundElsewhere
// alone.
enum class SuccessorVerdict { allowed, placedElsewhere, boundElsewhere };

SuccessorVerdict successorsAllow(const aps::Operation& operation, const aps::PlanUnit* unit,
                                 const aps::Resource& resource) {
  const LineNeighbours* successors = neighboursOf(operation, &aps::Operation::getNext4Routing);
  if (!successors) return SuccessorVerdict::allowed;
  const std::vector<boost::shared_ptr<aps::OutputProduct>>& outputs = operation.getOutputItems();
  for (const aps::Operation* successor : *successors) {
    if (successor == nullptr) continue;
    if (!inPlanUnit(*successor, unit) && !passesProduct(outputs, successor->getInputItems())) continue;
    if (const boost::shared_ptr<aps::OperationSchedule>& schedule = successor->getSchedule()) {
      const aps::Resource* placed = placedOn(*schedule);
      // Here the flag is read from the successor's resource, the later one in the flow, just as
      // the predecessor check reads it from the candidate.
      if (placed != nullptr && placed->observeLineRules && placed->line != resource.line) {
        return SuccessorVerdict::placedElsewhere;
      }
      continue;
    }
    const std::list<boost::shared_ptr<aps::CandidateResource>>& mains = successor->getMainCandidateResources();
    // A successor without main candidates binds nothing, unlike a predecessor without them.
    if (mains.empty()) continue;
    bool allElsewhere = true;
    for (const boost::shared_ptr<aps::CandidateResource>& candidate : mains) {
      const aps::Resource* other = lineResourceOf(candidate);
      // A candidate without a resource, or one that does not observe line rules, keeps the
      // successor open. So for line L1, observing candidates on L2 and L3 refuse, but one free
      // candidate among them allows.
      if (other == nullptr || !other->observeLineRules || other->line == resource.line) {
        allElsewhere = false;
        break;
      }
    }
    if (allElsewhere) return SuccessorVerdict::boundElsewhere;
  }
  return SuccessorVerdict::allowed;
}

}  // namespace

UsabilityRule4Line::~UsabilityRule4Line() = default;

bool UsabilityRule4Line::validate(const aps::UsabilityRuleParameter& parameter, Json::Value*) const {
  const aps::Resource* resource = rule::candidateResourceOf(parameter);
  // With reported set, the candidate passes here without a look at its neighbours.
  if (parameter.operation == nullptr || resource == nullptr || parameter.reported) return true;
  const aps::Operation& operation = *parameter.operation;
  const aps::PlanUnit* unit = operation.peekPlanUnit();

  if (!predecessorsAllow(operation, unit, *resource)) {
    rule::appendFailedReason(parameter, aps::FailedReasonType::LINE_NOT_MEET);
    return false;
  }
  switch (successorsAllow(operation, unit, *resource)) {
    case SuccessorVerdict::allowed:
      return true;
    case SuccessorVerdict::placedElsewhere:
      // No reason: the refusal comes from a placement already made, not
      // from anything this candidate lacks.
      return false;
    case SuccessorVerdict::boundElsewhere:
      rule::appendFailedReason(parameter, aps::FailedReasonType::LINE_NOT_MEET);
      return false;
  }
  // Every named verdict has returned above; this closes the path for a value outside the
  // enumeration.
  return true;
}

}  // namespace algorithm
