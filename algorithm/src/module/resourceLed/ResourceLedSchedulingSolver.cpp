#include "algorithm/module/ResourceLedSchedulingSolver.h"

#include <algorithm>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

#include <boost/make_shared.hpp>
#include <json/value.h>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "algorithm/registers/BinderRegisterMerge.h"
#include "algorithm/registers/ResourceContinueConditionModules.h"
#include "algorithm/registers/ScheduleComparatorModules.h"
#include "algorithm/strategy/continueCondition/OperationCompareValues.h"
#include "algorithm/strategy/continueCondition/OperationContinueRule.h"
#include "algorithm/strategy/continueCondition/ResourceContinueRules.h"
#include "algorithm/registers/OperationContinueConditionModules.h"
#include "algorithm/strategy/scheduleCompare/ScheduleComparatorForEarlistBeginTime.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/manager/RuleManager.h"
#include "kernel/obj/FailedReason.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "kernel/strategy/OperationCompareParameter.h"
#include "kernel/strategy/ResourceCompareStrategy.h"
#include "kernel/strategy/ScheduleComparator.h"
#include "module/plan/PlanUnitsOfContext.h"
#include "module/plan/WorkAfterUnplaced.h"
#include "objweave/Binder.h"

namespace algorithm {

namespace {

// Whether a schedule is committed on its resources' plans.
bool resourceLedCommitted(const boost::shared_ptr<aps::OperationSchedule>& schedule) {
  return schedule && !schedule->getAssignedResources().empty();
}

}  // namespace

ResourceLedSchedulingSolver::ResourceLedSchedulingSolver()
    : operationContinueRule(boost::make_shared<OperationContinueRule>()),
      resourceSelectionStrategy(boost::make_shared<WeightedComparator>()),
      resourceSelectionStrategyForHeader(boost::make_shared<WeightedComparator>()),
      resourceSelectionsForContinueOperation(boost::make_shared<WeightedComparator>()),
      operationSortStrategyForHeader(boost::make_shared<aps::DefaultOperationSelectStrategy>()),
      bestScheduleComparatorForHeader(boost::make_shared<aps::ScheduleComparator>()) {
  bestScheduleComparatorForHeader->strategys.push_back(boost::make_shared<ScheduleComparatorForEarlistBeginTime>());
}

ResourceLedSchedulingSolver::~ResourceLedSchedulingSolver() = default;

void ResourceLedSchedulingSolver::setBind(objweave::Binder* binder, bool) {
  static const std::string kNoGroup;
  static const Json::Value kNoneListed(Json::arrayValue);
  binder->bind("resourceGroup", resourceGroup, &kNoGroup);
  binder->bind("resourceIds", resourceIds);

  objweave::BinderImpBase* imp = binder->getBinderImp();
  boost::shared_ptr<objweave::BinderImpBase::Backup> resourceScope;
  if (imp) {
    resourceScope = imp->regClassRegisterWithAutoRollBack(
        &aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::RESOURCE_COMPARE));
  }

  {
    boost::shared_ptr<objweave::BinderImpBase::Backup> orderingScope;
    if (imp) {
      orderingScope = imp->regClassRegisterWithAutoRollBack(
          &aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::OPERATION_COMPARE));
    }
    std::vector<boost::shared_ptr<aps::DefaultOperationSelectStrategy::Comparator>> ordering;
    if (operationSortStrategyForHeader) ordering = operationSortStrategyForHeader->strategies;
    binder->bindDynamicTypeImp("operationSortStrategyForHeader", ordering, &kNoneListed);
    operationSortStrategyForHeader = boost::make_shared<aps::DefaultOperationSelectStrategy>();
    operationSortStrategyForHeader->strategies = ordering;
  }

  // The merges below last for this call only: a later element of the chain
  // must not find these classes in a register they do not belong to.
  {
    const BinderRegisterMerge limits =
        mergeIntoBinderRegister(binder, aps::Singleton<ResourceContinueConditionModules>::instance());
    binder->bindDynamicTypeImp("resourceContinueRules", resourceContinueRules, &kNoneListed);
  }
  {
    const BinderRegisterMerge values =
        mergeIntoBinderRegister(binder, aps::Singleton<OperationContinueConditionModules>::instance());
    std::vector<boost::shared_ptr<OperationCompareValueBase>> extractors;
    if (operationContinueRule) extractors = operationContinueRule->rules;
    binder->bindDynamicTypeImp("operationContinueRules", extractors, &kNoneListed);
    operationContinueRule = boost::make_shared<OperationContinueRule>();
    operationContinueRule->rules = extractors;
  }

  static const std::map<std::string, SchedulingStrategy> kStrategyNames{{"schedulingWithNext", schedulingWithNext},
                                                                        {"schedulingWithPrev", schedulingWithPrev}};
  std::set<std::string> names;
  for (const auto& entry : kStrategyNames) {
    if (schedulingStrategies.count(entry.second)) names.insert(entry.first);
  }
  const std::set<std::string> noNames;
  binder->bind("schedulingStrategy", names, &noNames);
  for (const std::string& name : names) {
    const auto found = kStrategyNames.find(name);
    if (found != kStrategyNames.end()) {
      schedulingStrategies.insert(found->second);
      continue;
    }
    std::string supported;
    for (const auto& entry : kStrategyNames) supported += entry.first + ",";
    LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), "schedule strategy:" << name << " is not supported, only[ "
                                                                       << supported << " are supported!");
  }

  for (const auto& keyed : {std::make_pair("resourceSelectionStrategy", &resourceSelectionStrategy),
                            std::make_pair("resourceSelectionStrategyForHeader", &resourceSelectionStrategyForHeader),
                            std::make_pair("resourceSelectionsForContinueOperation",
                                           &resourceSelectionsForContinueOperation)}) {
    boost::shared_ptr<WeightedComparator>& comparator = *keyed.second;
    const boost::shared_ptr<WeightedComparator> fresh = boost::make_shared<WeightedComparator>();
    if (comparator) fresh->strategies = comparator->strategies;
    fresh->setBind(binder, true, keyed.first);
    comparator = fresh;
  }

  {
    const BinderRegisterMerge comparators =
        mergeIntoBinderRegister(binder, aps::Singleton<ScheduleComparatorModules>::instance());
    binder->bind("bestScheduleComparatorForHeader", bestScheduleComparatorForHeader);
    if (!bestScheduleComparatorForHeader) {
      bestScheduleComparatorForHeader = boost::make_shared<aps::ScheduleComparator>();
      bestScheduleComparatorForHeader->strategys.push_back(boost::make_shared<ScheduleComparatorForEarlistBeginTime>());
    }
  }
}

std::list<aps::Operation*> ResourceLedSchedulingSolver::getOperations(const std::list<aps::Operation*>& pool,
                                                                      aps::Resource* resource) const {
  std::list<aps::Operation*> candidates;
  for (aps::Operation* operation : pool) {
    if (operation && !operation->getCandidateResources(resource).empty()) candidates.push_back(operation);
  }
  return candidates;
}

std::map<std::string, boost::shared_ptr<aps::Resource>> ResourceLedSchedulingSolver::getResource(
    aps::ApsContext* context) const {
  std::map<std::string, boost::shared_ptr<aps::Resource>> found;
  for (const boost::shared_ptr<aps::Resource>& resource : context->resources) {
    if (!resource || resource->groupId != resourceGroup) continue;
    if (resourceIds && !resourceIds->count(resource->resourceId)) continue;
    found.emplace(resource->resourceId, resource);
  }
  return found;
}

std::vector<ResourceLedSchedulingSolver::ResourceLedParam> ResourceLedSchedulingSolver::genResourceLedParam(
    aps::ApsContext* context) const {
  std::vector<ResourceLedParam> params;
  const std::list<aps::Operation*> backlog = context->getBacklogOperations();
  for (const auto& entry : getResource(context)) {
    ResourceLedParam param;
    param.resource = entry.second;
    param.operations = getOperations(backlog, entry.second.get());
    if (!param.operations.empty()) params.push_back(param);
  }
  return params;
}

void ResourceLedSchedulingSolver::retriveOperations(aps::ApsContext* context) const {
  for (aps::Operation* operation : context->getBacklogOperations()) {
    if (!operation || operation->getType() != aps::Operation::ORIGINAL_OPERATION) continue;
    std::vector<aps::Operation*> unplaced;
    for (const boost::shared_ptr<aps::Operation>& part : operation->getSplittedOperations()) {
      if (part && !resourceLedCommitted(part->getSchedule())) unplaced.push_back(part.get());
    }
    for (aps::Operation* part : unplaced) {
      // The part's reasons are the operation's once the part is gone.
      const Json::Value partReasons = part->getFailedReason();
      if (partReasons.isArray() && !partReasons.empty()) {
        operation->appendFailedReasons(partReasons);
      }
      operation->retrieveOperation(part, true);
    }
    // Offered to no served resource (none of them is among its candidates,
    // or it has none): the reason the list solver gives an operation
    // without a main candidate.
    const Json::Value reasons = operation->getFailedReason();
    const bool explained = reasons.isArray() && !reasons.empty();
    if (!explained && operation->getLeftQuantity() > 0.0) {
      operation->appendFailedReason(aps::makeFailedReason(aps::FailedReasonType::MAIN_CANDIDATESOURCE_MISSING, {}));
    }
  }
}

void ResourceLedSchedulingSolver::processSpec(aps::ApsContext* context) {
  if (!context || !context->schedulingParameter) {
    throw std::runtime_error("resourceLedSchedulingSolver: the context has no scheduling parameter");
  }
  const boost::shared_ptr<aps::SchedulingParameter> parameter = context->schedulingParameter;
  if (!parameter->sortStrategyForOperation) {
    throw std::runtime_error(
        "resourceLedSchedulingSolver: the scheduling parameter has no \"sortStrategyForOperation\": nothing orders "
        "the backlog");
  }
  if (!parameter->assignStrategyForOperation) {
    throw std::runtime_error(
        "resourceLedSchedulingSolver: the scheduling parameter has no \"assignStrategyForOperation\"");
  }
  // Each step places the chosen resource's next operation after its last
  // one, and its predecessors or successors around it, forwards in time: a
  // backward plan would put successors before the work they wait for.
  if (parameter->scheduleDirection && *parameter->scheduleDirection == aps::DirectionEnum::Reverse) {
    throw std::runtime_error(
        "resourceLedSchedulingSolver: \"scheduleDirection\" \"Reverse\" is not served: this solver places each "
        "resource's work forwards in time; run it with \"Positive\"");
  }
  if (context->ruleManager) context->ruleManager->init(context);
  parameter->init(context);

  std::list<aps::Operation*> pool;
  std::set<std::string> pendingIds;
  for (aps::Operation* operation : context->getBacklogOperations()) {
    if (!operation) continue;
    // Served from here on; only the work after unplaced work is told at the
    // end that it waits for a neighbour.
    operation->setPreOrNextUnScheduled(false);
    aps::Operation* pooled = operation;
    if (operation->getType() == aps::Operation::ORIGINAL_OPERATION) {
      // Nothing left to split off: the kernel refuses such a split.
      if (!(operation->getLeftQuantity() > 0.0)) continue;
      const boost::shared_ptr<aps::Operation> part =
          operation->splitWithEffective(std::numeric_limits<double>::max());
      if (!part) continue;
      pooled = part.get();
    }
    pool.push_back(pooled);
    pendingIds.insert(pooled->getId());
  }

  std::vector<boost::shared_ptr<aps::Resource>> served;
  for (const boost::shared_ptr<aps::Resource>& resource : context->resources) {
    if (!resource || resource->groupId != resourceGroup) continue;
    if (resourceIds && !resourceIds->count(resource->resourceId)) continue;
    served.push_back(resource);
  }

  const std::list<aps::PlanUnit*> planUnits = planUnitsOf(*context);
  aps::OperationSortParameter sortParameter(pool, planUnits);
  parameter->sortStrategyForOperation->sort(sortParameter);

  runHelper_ = genHelper(parameter);
  const boost::shared_ptr<void> forgetHelper(nullptr, [this](void*) { runHelper_.reset(); });

  // Where each pool operation stands in the pool, so that a run's placed
  // operations leave it without a walk over the whole pool.
  std::unordered_map<aps::Operation*, std::vector<std::list<aps::Operation*>::iterator>> poolAt;
  for (auto it = pool.begin(); it != pool.end(); ++it) poolAt[*it].push_back(it);

  // The weighted resource comparator answers 0, 1 or 2 and never 3, the one
  // answer that would let a later resource go first: the first served
  // resource is always the one served. Its candidates are drawn from the
  // pool once; between its runs they lose exactly what the runs placed, in
  // the pool's order.
  const aps::Resource* candidatesFor = nullptr;
  std::list<aps::Operation*> candidates;
  while (!served.empty()) {
    const boost::shared_ptr<aps::Resource> current = served.front();
    if (candidatesFor != current.get()) {
      candidates = getOperations(pool, current.get());
      candidatesFor = current.get();
    }
    ResourceLedParam param;
    param.resource = current;
    param.operations = candidates;
    if (param.operations.empty()) {
      served.erase(served.begin());
      continue;
    }
    // The run works on the pending ids in place of a copy; the ids it took
    // out for operations that are not in the pool go back afterwards, so
    // that only the pool's placed operations leave the set.
    std::vector<std::string> erasedByRun;
    const std::set<aps::Operation*> placed = runOn(param, context, pendingIds, &erasedByRun);
    std::set<std::string> leaving;
    for (aps::Operation* operation : placed) {
      const auto listed = poolAt.find(operation);
      if (listed == poolAt.end()) continue;
      leaving.insert(operation->getId());
      for (const std::list<aps::Operation*>::iterator& at : listed->second) pool.erase(at);
      poolAt.erase(listed);
    }
    for (std::string& id : erasedByRun) {
      if (!leaving.count(id)) pendingIds.insert(std::move(id));
    }
    for (const std::string& id : leaving) pendingIds.erase(id);
    if (placed.empty()) {
      served.erase(served.begin());
      continue;
    }
    candidates.remove_if([&placed](aps::Operation* operation) { return placed.count(operation) != 0; });
  }

  retriveOperations(context);
  // Resources are served one after another, so an operation can be placed
  // on its resource before the run of its predecessor's resource finds no
  // place for the predecessor; such work waits for the unplaced work, as in
  // the list solver's forward plans.
  takeDownWorkAfterUnplaced(*context);
}

}  // namespace algorithm
