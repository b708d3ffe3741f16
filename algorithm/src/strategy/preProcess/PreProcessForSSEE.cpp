/*
 * Turns one operation and its resource combination into the groups that can run together on one
 * connection line. init fixes the direction and the roots of the frozen operations, and process
 * reads both, so init has to come first. process checks transport, leaves the operation to a
 * neighbour on the excluding side when that one shares the line, and otherwise collects a chain of
 * operations whose main candidates carry the same connection id. SseeEnumeration then walks the
 * chain and adds an entry for each permitted mix of combinations, up to a cap.
 */
#include "algorithm/strategy/preProcess/PreProcessForSSEE.h"

#include <functional>
#include <limits>

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>
#include <boost/make_shared.hpp>

#include "algorithm/obj/OperationGroupV2.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/DirectionEnum.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/manager/FulfillmentManager.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/UsabilityRuleParameter.h"
#include "module/plan/FrozenWork.h"

namespace algorithm {

namespace {

typedef aps::IOperation::ConnTypeEnum SseeConn;

// Falls back to a static null pointer because the function returns a reference, which must not
// point at a local. The reference into a candidate's record is good only as long as that record
// lives.
const boost::shared_ptr<std::string>& sseeConnIdOf(const boost::shared_ptr<aps::CandidateResource>& candidate) {
  static const boost::shared_ptr<std::string> none;
  return candidate && candidate->getImpl() ? candidate->getImpl()->connId : none;
}

// The type on the candidate's record wins; the operation's own type is asked only when the record
// or its type is missing.
SseeConn::Type sseeConnTypeOf(const aps::Operation& operation, const boost::shared_ptr<aps::CandidateResource>& main) {
  const auto& type = main && main->getImpl() ? main->getImpl()->connType : nullptr;
  return type ? *type : operation.getConnType(nullptr);
}

bool sseeCounts(const aps::Operation* from, const aps::Operation* to) {
  return !kernel::FulfillmentManager::instance().isVirtual(from, to);
}

// Depth-first over the chain: one split child per element and combination,
// each of the units that the placed piece's share pairs with (the whole rest
// where the placed operation is whole), so that no step of the line runs
// more than the work that flows into it.
struct SseeEnumeration {
  const PreProcessForSSEE::Chain& chain;
  const aps::Operation& placed;
  const std::function<bool(aps::Operation*, const boost::shared_ptr<aps::CandidateResource>&)>& allows;
  std::list<OperationGroupV2::OperationWithCandidateResources> members;
  aps::PreProcessForSchedule::Result& result;
  bool bounded = false;

  // A placed piece of 40 from a parent of 100 is a share of 0.4, so a chain operation of 200 is
  // split for 80 units. Requiring a positive parent quantity keeps the division away from zero.
  double pairedShare(const aps::Operation& operation) const {
    const boost::shared_ptr<aps::Operation> parent = placed.getParentOperationPtr();
    if (placed.getType() != aps::Operation::SUB_OPERATION || !parent || !(parent->getQuantity() > 0)) {
      return std::numeric_limits<double>::max();
    }
    return placed.getQuantity() / parent->getQuantity() * operation.getQuantity();
  }

  // Each level picks a combination for chain[at] and recurses into the next element; past the last
  // element the current members become an entry. Two elements with 2 and 3 permitted combinations
  // give 2 x 3 = 6 groups.
  void run(std::size_t at) {
    if (bounded) return;
    if (at == chain.size()) {
      // The cap counts everything already in the result, including entries from earlier
      // neighbours. Exactly 1024 entries do not set the flag; the attempt to add one more does,
      // and the flag then unwinds every level.
      if (result.entries.size() >= PreProcessForSSEE::kMaxGroupsPerCall) {
        bounded = true;
        return;
      }
      auto group = boost::make_shared<OperationGroupV2>(members);
      group->setAssignedIndex(placed.getAssignedIndex());
      result.entries.push_back({group, group->getGroupCandidateResources()});
      return;
    }
    aps::Operation* operation = chain[at].operation;
    // An element with nothing left ends the branch before a group is formed, so no group leaves
    // out a step of the chain.
    if (operation->getLeftQuantity() == 0.0) return;
    for (const boost::shared_ptr<aps::CandidateResources>& combination : chain[at].combinations) {
      if (!allows(operation, combination->mainResource)) continue;
      members.push_back({operation->split(pairedShare(*operation)), combination});
      run(at + 1);
      // Takes the child off again so that the next combination at this level starts from the same
      // preceding members.
      members.pop_back();
      if (bounded) return;
    }
  }
};

}  // namespace

const std::size_t PreProcessForSSEE::kMaxGroupsPerCall = 1024;

PreProcessForSSEE::PreProcessForSSEE() = default;
PreProcessForSSEE::~PreProcessForSSEE() = default;

void PreProcessForSSEE::init(const aps::ApsContext* context) {
  const boost::shared_ptr<aps::DirectionEnum::Type>& direction = context->schedulingParameter->scheduleDirection;
  forward_ = !direction || *direction == aps::DirectionEnum::Positive;
  // Emptied first so that a second init keeps nothing of the previous context. Roots are stored
  // instead of pieces, so one frozen split child marks its parent and all its siblings as frozen
  // in holdsFrozen.
  frozen_.clear();
  for (const aps::Operation* frozen : frozenOperations(*context)) frozen_.insert(&rootOf(*frozen));
}

const aps::Operation& PreProcessForSSEE::rootOf(const aps::Operation& operation) {
  // Looks one level up only. The returned reference owns nothing, so the parent must be held
  // elsewhere while it is used.
  const boost::shared_ptr<aps::Operation> parent = operation.getParentOperationPtr();
  return parent ? *parent : operation;
}

bool PreProcessForSSEE::holdsFrozen(const aps::Operation& operation) const {
  return !frozen_.empty() && frozen_.count(&rootOf(operation)) > 0;
}

aps::PreProcessForSchedule::Result PreProcessForSSEE::process(const Parameter& parameter) const {
  return forward_ ? processForward(parameter) : processBackward(parameter);
}

aps::PreProcessForSchedule::Result PreProcessForSSEE::processForward(const Parameter& parameter) const {
  return processInDirection(parameter, true);
}

aps::PreProcessForSchedule::Result PreProcessForSSEE::processBackward(const Parameter& parameter) const {
  return processInDirection(parameter, false);
}

bool PreProcessForSSEE::transportAllows(aps::Operation* operation,
                                        const boost::shared_ptr<aps::CandidateResource>& main) const {
  // The parameter object is reused per thread, so each field set here is written again on every
  // call. The candidate is released after the check, otherwise the thread would keep the last one
  // alive.
  thread_local aps::UsabilityRuleParameter check;
  check.operation = operation;
  check.planUnit = nullptr;
  check.failedReasons = nullptr;
  check.candidateResource = main;
  const bool allowed = transport_.validate(check, nullptr);
  check.candidateResource.reset();
  return allowed;
}

aps::PreProcessForSchedule::Result PreProcessForSSEE::processInDirection(const Parameter& parameter,
                                                                         bool forward) const {
  aps::Operation* op = parameter.operation;
  const boost::shared_ptr<aps::CandidateResources>& combination = parameter.candidateResources;
  const boost::shared_ptr<aps::CandidateResource>& main = combination->mainResource;
  Result result;
  if (!transportAllows(op, main)) return result;
  const boost::shared_ptr<std::string>& connId = sseeConnIdOf(main);
  if (!connId || holdsFrozen(*op)) return Result(op->shared_from_this(), combination);

  // The neighbour on the excluding side already on this line places op
  // within its own group.
  if (const auto& excluding = forward ? op->getPrev4Routing() : op->getNext4Routing()) {
    for (aps::Operation* x : *excluding) {
      if (!(forward ? sseeCounts(x, op) : sseeCounts(op, x)) || holdsFrozen(*x)) continue;
      // One main candidate of the neighbour with the same id is enough. In a forward run with A
      // before B, both on line L, the call for B returns no entries and the call for A is the one
      // that can build the group.
      for (const auto& candidate : x->getMainCandidateResources()) {
        const boost::shared_ptr<std::string>& other = sseeConnIdOf(candidate);
        if (other && *other == *connId) return Result();
      }
    }
  }

  const boost::shared_ptr<aps::Operation> parentPtr = op->getParentOperationPtr();
  aps::Operation* parent = parentPtr ? parentPtr.get() : op;
  const auto& neighbours = forward ? parent->getNext4Routing() : parent->getPrev4Routing();
  if (!neighbours) return result;
  const std::function<bool(aps::Operation*, const boost::shared_ptr<aps::CandidateResource>&)> allows =
      [this](aps::Operation* operation, const boost::shared_ptr<aps::CandidateResource>& candidate) {
        return transportAllows(operation, candidate);
      };
  for (aps::Operation* n : *neighbours) {
    if (!(forward ? sseeCounts(parent, n) : sseeCounts(n, parent))) continue;
    // Each neighbour gets a fresh set and so a chain of its own. Starting with the parent inside
    // it stops the walk from coming back to the operation being placed.
    std::set<const aps::Operation*> visited{parent};
    const Chain chain = getSameConnectIdResources(n, *connId, visited);
    if (chain.empty()) {
      result.entries.push_back({op->shared_from_this(), combination});
      continue;
    }
    // The member list starts with the placed operation and its given combination, so it is the
    // first member of every group built here.
    SseeEnumeration enumeration{chain, *op, allows, {{op->shared_from_this(), combination}}, result};
    enumeration.run(0);
    if (enumeration.bounded) {
      LOG4CPLUS_WARN(log4cplus::Logger::getRoot(), "forcingSSEE: operation " << op->getId() << " stops at "
                                                                             << kMaxGroupsPerCall << " groups");
      // Further neighbours share the same result and would only run into the cap again.
      break;
    }
  }
  return result;
}

PreProcessForSSEE::Chain PreProcessForSSEE::getSameConnectIdResources(aps::Operation* start, const std::string& connId,
                                                                      std::set<const aps::Operation*>& visited) const {
  Chain chain;
  visitChain(start, connId, visited, true, chain);
  return chain;
}

void PreProcessForSSEE::visitChain(aps::Operation* operation, const std::string& connId,
                                   std::set<const aps::Operation*>& visited, bool anyType, Chain& chain) const {
  // Marked before the other checks, so cycles in the routing end here and a refused operation is
  // not tried again by another route.
  if (!visited.insert(operation).second) return;
  if (operation->getStatus() != aps::Operation::StatusEnum::complete || holdsFrozen(*operation)) return;
  OperationWithCandidateResources element;
  element.operation = operation;
  aps::CandidateResources::enumCandidateResources(
      operation, operation->getMainCandidateResources(), operation->getToolCandidateResources(),
      [&](const boost::shared_ptr<aps::CandidateResources>& found, bool&) {
        const boost::shared_ptr<std::string>& id = sseeConnIdOf(found->mainResource);
        if (id && *id == connId && (anyType || sseeConnTypeOf(*operation, found->mainResource) == SseeConn::SSEE))
          element.combinations.push_back(found);
        return true;
      },
      nullptr, nullptr);
  // Without a combination on this line the chain breaks here, and operations beyond this one are
  // not reached through it.
  if (element.combinations.empty()) return;
  chain.push_back(element);
  if (const auto& nexts = operation->getNext4Routing()) {
    for (aps::Operation* s : *nexts)
      if (sseeCounts(operation, s)) visitChain(s, connId, visited, true, chain);
  }
  // Successors may join with any connection type, while predecessors need a combination of type
  // SSEE. Both directions recurse, so a predecessor's own successors can join as well.
  if (const auto& prevs = operation->getPrev4Routing()) {
    for (aps::Operation* p : *prevs)
      if (sseeCounts(p, operation)) visitChain(p, connId, visited, false, chain);
  }
}

}  // namespace algorithm
