// The optimiser base's second move engine: groups of operations re-planned
// as copies on copied plans, so that a candidate can be judged without the
// live plan changing or being rolled back.
#include <iterator>
#include <stdexcept>
#include <string>

#include <boost/function.hpp>
#include <boost/make_shared.hpp>

#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionWithWeight.h"
#include "algorithm/localOptimizer/optimizer/OptimizerBase.h"
#include "algorithm/localOptimizer/validator/AdjustValidator.h"
#include "algorithm/module/ApsSolver4Rule.h"
#include "algorithm/strategy/OperationAssignStrategy4FreeTime.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Solution.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "kernel/utility/OperationAssignHelperWithoutSplit.h"
#include "module/plan/BacklogGivenBack.h"
#include "module/plan/LastScheduledRanking.h"

namespace algorithm {

namespace {

typedef std::map<std::string, boost::shared_ptr<aps::Solution>> CloningPlans;

// The resource a candidate is bound to, by its id; empty for a candidate
// without a plan.
std::string cloningResourceId(const aps::CandidateResource& candidate) {
  return candidate.getSolution() && candidate.getSolution()->getResource()
             ? candidate.getSolution()->getResource()->resourceId
             : std::string();
}

// A copy of each plan the operation's candidates stand on, for resources
// the map does not hold yet.
void cloningCopyPlans(const aps::Operation& operation, CloningPlans& plans) {
  for (const boost::shared_ptr<aps::CandidateResource>& candidate : operation.getAllCandidateResources()) {
    if (!candidate) continue;
    const std::string id = cloningResourceId(*candidate);
    if (id.empty() || plans.count(id)) continue;
    plans[id] = candidate->getSolution()->clone();
  }
}

void cloningRelinkList(const boost::shared_ptr<std::vector<aps::Operation*>>& links,
                       const OptimizerBase::OperationsById& operations) {
  if (!links) return;
  for (aps::Operation*& linked : *links) {
    if (!linked) continue;
    const auto found = operations.find(linked->getId());
    if (found != operations.end()) linked = found->second.get();
  }
}

// Routing links of the operation that name an operation of the map lead to
// that one.
void cloningRelink(aps::Operation& operation, const OptimizerBase::OperationsById& operations) {
  cloningRelinkList(operation.getPrev4Routing(), operations);
  cloningRelinkList(operation.getNext4Routing(), operations);
}

// A copy of the candidate on the map's plan of its resource; the
// candidate's own plan when the map has none.
boost::shared_ptr<aps::CandidateResource> cloningRebind(const boost::shared_ptr<aps::CandidateResource>& candidate,
                                                        const CloningPlans& plans) {
  if (!candidate) return candidate;
  const boost::shared_ptr<aps::CandidateResource> copy =
      aps::TBQ_SharedNew<aps::CandidateResource>(candidate->getImpl());
  const auto found = plans.find(cloningResourceId(*candidate));
  copy->setSolution(found != plans.end() ? found->second : candidate->getSolution());
  return copy;
}

// The copy's placement stands on the map's plans through copied candidates,
// which the copy takes as its own in place of those on the same resources.
void cloningRebindPlacement(aps::Operation& copy, const CloningPlans& plans) {
  const boost::shared_ptr<aps::OperationSchedule>& schedule = copy.getSchedule();
  if (!schedule || !schedule->getCandidateResources()) return;
  // The placement belongs to the copy, not to the operation it was copied from.
  schedule->setOperation(&copy);
  const aps::CandidateResources& chosen = *schedule->getCandidateResources();
  const boost::shared_ptr<aps::CandidateResource> main = cloningRebind(chosen.mainResource, plans);
  std::vector<boost::shared_ptr<aps::CandidateResource>> tools;
  for (const boost::shared_ptr<aps::CandidateResource>& tool : chosen.toolResources) {
    tools.push_back(cloningRebind(tool, plans));
  }
  std::vector<boost::shared_ptr<aps::CandidateResource>> all;
  if (main) all.push_back(main);
  all.insert(all.end(), tools.begin(), tools.end());
  copy.updateCandidateResources(all);
  schedule->setCandidateResources(boost::make_shared<aps::CandidateResources>(main, tools));
}

// Every copy is placed, and one that has successors ends by the latest end
// they leave it.
bool cloningPlacedInTime(const OptimizerBase::OperationList& copies) {
  for (const boost::shared_ptr<aps::Operation>& copy : copies) {
    const boost::shared_ptr<aps::OperationSchedule>& schedule = copy->getSchedule();
    if (!schedule) return false;
    if (copy->getNext4Routing() && schedule->getLatestEnd(schedule->endTime(), false) < schedule->endTime()) {
      return false;
    }
  }
  return true;
}

// The stretch a reverse range covers, as the forward range over the same
// operations in sequence order.
OptimizerBase::ForwardRange cloningForwardOf(const OptimizerBase::ReverseRange& range) {
  OptimizerBase::ForwardRange forward;
  forward.container = range.container;
  forward.begin = range.end.base();
  forward.end = range.begin.base();
  if (forward.begin != forward.end) forward.operation = *forward.begin;
  return forward;
}

OptimizerBase::ForwardRange cloningForwardOf(const OptimizerBase::ForwardRange& range) { return range; }

}  // namespace

OptimizerBase::OperationList OptimizerBase::cloneOperations(const OperationList& operations,
                                                            const OperationsById& known) const {
  CloningPlans plans;
  for (const auto& entry : known) cloningCopyPlans(*entry.second, plans);
  for (const boost::shared_ptr<aps::Operation>& operation : operations) cloningCopyPlans(*operation, plans);

  // The copies are to be placed anew: their operations' present placements
  // leave the copied plans.
  for (const boost::shared_ptr<aps::Operation>& operation : operations) {
    const boost::shared_ptr<aps::OperationSchedule>& schedule = operation->getSchedule();
    if (!schedule || !schedule->getCandidateResources()) continue;
    for (const boost::shared_ptr<aps::CandidateResource>& candidate :
         schedule->getCandidateResources()->getAllResources()) {
      if (!candidate) continue;
      const auto plan = plans.find(cloningResourceId(*candidate));
      if (plan != plans.end()) plan->second->removeSchedule(schedule.get(), false);
    }
  }

  OperationList copies;
  OperationsById lookup = known;
  for (const boost::shared_ptr<aps::Operation>& operation : operations) {
    const boost::shared_ptr<aps::Operation> copy = operation->clone(plans, false);
    copies.push_back(copy);
    lookup.emplace(copy->getId(), copy);
  }
  for (const boost::shared_ptr<aps::Operation>& copy : copies) cloningRelink(*copy, lookup);
  return copies;
}

OptimizerBase::OperationsById OptimizerBase::getNewOperations(OperationList& operations,
                                                              const OperationsById& known) {
  CloningPlans plans;
  for (const boost::shared_ptr<aps::Operation>& operation : operations) {
    for (const boost::shared_ptr<aps::CandidateResource>& candidate : operation->getAllCandidateResources()) {
      if (!candidate) continue;
      const std::string id = cloningResourceId(*candidate);
      if (!id.empty()) plans[id] = candidate->getSolution();
    }
  }
  for (const auto& entry : known) {
    for (const boost::shared_ptr<aps::CandidateResource>& candidate : entry.second->getAllCandidateResources()) {
      if (!candidate) continue;
      const std::string id = cloningResourceId(*candidate);
      if (!id.empty()) plans.emplace(id, candidate->getSolution());
    }
  }

  OperationsById result;
  for (const boost::shared_ptr<aps::Operation>& operation : operations) {
    if (!result.emplace(operation->getId(), operation).second) {
      throw std::invalid_argument("optimizer: the planned operations name operation:" + operation->getId() +
                                  " twice");
    }
  }
  for (const auto& entry : known) {
    const boost::shared_ptr<aps::Operation> copy = entry.second->clone(plans, true);
    cloningRebindPlacement(*copy, plans);
    result.emplace(copy->getId(), copy);
  }
  for (const auto& entry : result) cloningRelink(*entry.second, result);
  return result;
}

OptimizerBase::OperationList OptimizerBase::generatorSolution(const OperationList& operations,
                                                              aps::ApsContext* context, const OperationsById& known,
                                                              bool exchange, std::int32_t position) const {
  // Signed: a negative position is counted, not wrapped round.
  if (static_cast<std::int64_t>(position) + 1 >= static_cast<std::int64_t>(operations.size())) {
    return OperationList();
  }
  OperationList copies = cloneOperations(operations, known);
  if (copies.empty()) {
    throw std::invalid_argument("optimizer: no operation to re-plan (position " + std::to_string(position) + ")");
  }
  if (exchange) {
    if (position < 0) {
      throw std::out_of_range("optimizer: no operation at position " + std::to_string(position) +
                              " to exchange with the last of " + std::to_string(copies.size()));
    }
    std::swap(*std::next(copies.begin(), position), copies.back());
  }

  if (!context->schedulingParameter) {
    throw std::runtime_error("optimizer: the context has no scheduling parameter to re-plan operations with");
  }
  aps::SchedulingParameter& parameter = *context->schedulingParameter;
  parameter.sortStrategyForResource = lastScheduledRanking();
  // The strategy cannot place before it knows a direction: the context's.
  parameter.assignStrategyForOperation = boost::make_shared<OperationAssignStrategy4FreeTime>(
      parameter.scheduleDirection ? parameter.scheduleDirection
                                  : boost::make_shared<aps::DirectionEnum::Type>(aps::DirectionEnum::Positive));
  ApsSolver4Rule solver(boost::make_shared<aps::OperationAssignHelperWithoutSplit>());

  // The solver run takes the backlog; it comes back however the run ends.
  const BacklogGivenBack backlog(*context);
  context->backlogOperations = copies;
  solver.processSpec(context);

  if (!cloningPlacedInTime(copies)) return OperationList();
  const AdjustValidator::Parameter judged(copies.begin(), copies.end());
  for (const boost::shared_ptr<AdjustValidator>& validator : validators) {
    if (!validator->validate(judged)) return OperationList();
  }
  return copies;
}

namespace {

// One walk of the group re-planning, forward or backward over `range`; the
// two differ in the known copies the planning itself is given.
template <class Range, class Position>
bool cloningGrowGroup(const OptimizerBase& optimizer, const OptimizerBase::OperationWithContainer& located,
                      aps::ApsContext* context, const OptimizerBase::OperationsById& known,
                      OptimizerBase::TailRanges& tails, const OptimizerBase::Decision& decide, Range range,
                      const boost::function<Position(const Range&)>& first, bool planWithKnown) {
  Position position = first(range);
  if (decide(located, context, known, tails)) return true;
  const OptimizerBase::OperationsById none;
  OptimizerBase::OperationList group;
  for (std::uint64_t trials = 0; position != range.end && trials < optimizer.getMaxSearchCount();) {
    const boost::shared_ptr<aps::Operation>& candidate = *position;
    if (known.count(candidate->getId())) return false;
    group.push_back(candidate);
    // The group's first member (the walked operation itself, with the base
    // `canSwap`) and its newest change places.
    OptimizerBase::OperationList planned =
        optimizer.generatorSolution(group, context, planWithKnown ? known : none, true, 0);
    ++trials;
    if (planned.empty()) {
      ++position;
      continue;
    }
    const OptimizerBase::OperationsById grown = OptimizerBase::getNewOperations(planned, known);
    // What lies beyond the newest member is left for later planning; the
    // reference of `canSwap` stays the operation the walk started from.
    range.begin = std::next(position);
    tails.push_back(cloningForwardOf(range));
    bool taken = false;
    try {
      taken = decide(located, context, grown, tails);
    } catch (...) {
      tails.pop_back();
      throw;
    }
    tails.pop_back();
    if (taken) return true;
    position = first(range);
  }
  return false;
}

}  // namespace

bool OptimizerBase::generatorForewardSolution(const OperationWithContainer& located, aps::ApsContext* context,
                                              OperationsById known, TailRanges tails, const Decision& decide) const {
  const boost::function<Position(const ForwardRange&)> first = [&](const ForwardRange& range) {
    return getNextOperation(range, located.operation);
  };
  return cloningGrowGroup<ForwardRange, Position>(*this, located, context, known, tails, decide,
                                                  getIteratorRange(located), first, true);
}

bool OptimizerBase::generatorBackwardSolution(const OperationWithContainer& located, aps::ApsContext* context,
                                              OperationsById known, TailRanges tails, const Decision& decide) const {
  const boost::function<ReversePosition(const ReverseRange&)> first = [&](const ReverseRange& range) {
    return getPrevOperation(range, located.operation);
  };
  return cloningGrowGroup<ReverseRange, ReversePosition>(*this, located, context, known, tails, decide,
                                                         getReverseIteratorRange(located), first, false);
}

OptimizerBase::OperationList OptimizerBase::processTailOperations(const TailRanges& tails, aps::ApsContext* context,
                                                                  const OperationsById& known) const {
  OperationList collected;
  for (const ForwardRange& range : tails) collected.insert(collected.end(), range.begin, range.end);
  if (collected.empty()) return OperationList();
  return generatorSolution(collected, context, known, false, 0);
}

bool OptimizerBase::autoAdjust(const OperationList& operations, aps::ApsContext* context,
                               OperationsWithScore& record) const {
  // Made by name so that a run without the strategy fails here; the
  // re-planning itself follows the context's own operation order.
  const boost::shared_ptr<aps::DefaultOperationSelectStrategy> order =
      boost::make_shared<aps::DefaultOperationSelectStrategy>();
  order->setOpertionSortStrategy(
      aps::RegistersManager::createObj<boost::shared_ptr<aps::DefaultOperationSelectStrategy::Comparator>>(
          aps::RegistersKey::OPERATION_COMPARE, R"({ "lastStartTimeForOperation":{}})"));
  if (operations.empty()) return false;
  const OperationList planned = generatorSolution(operations, context, record.operationsById, false, 0);
  if (planned.empty()) {
    record.operations.clear();
    record.operationsById.clear();
    record.score = EvaluationFunctionWithWeight::MIN_SCORE;
    return false;
  }
  for (const boost::shared_ptr<aps::Operation>& copy : planned) {
    record.operations.push_back(copy);
    record.operationsById[copy->getId()] = copy;
  }
  return true;
}

}  // namespace algorithm
