// The feedback module's settings, its file and its re-planning; placing one
// report and the candidate queries are in FeedbackPlacement.cpp.
#include "algorithm/module/FeedbackModule.h"

#include <algorithm>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "algorithm/localOptimizer/ResourcesLimit.h"
#include "algorithm/module/ApsSolver4Rule.h"
#include "algorithm/module/Feedback.h"
#include "algorithm/module/PlanErasure.h"
#include "algorithm/strategy/DefaultAssignStrategy.h"
#include "algorithm/strategy/OperationAssignStrategy4FixedTime.h"
#include "algorithm/strategy/OperationAssignStrategy4FreeTime.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/manager/TransportationDurMgr.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/SpecKey.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "kernel/strategy/OperationAssignStrategy.h"
#include "kernel/utility/OperationAssignHelperWithoutSplit.h"
#include "libkestrel/json/JsonHelpers.h"
#include "module/plan/AdjustmentAnchors.h"
#include "module/plan/FrozenWork.h"
#include "module/plan/LastScheduledRanking.h"
#include "objweave/JsonBind.h"

namespace algorithm {

namespace {

typedef libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> Solver;

// Operations in the order the context lists them (those it does not list
// after them, in the order first met), so that every walk over a set of
// operations is the same in every run.
class ContextOrder {
 public:
  explicit ContextOrder(const aps::ApsContext& context) {
    for (aps::Operation* operation : context.getAllOperations()) rank_.emplace(operation, rank_.size());
  }
  bool operator()(aps::Operation* a, aps::Operation* b) const { return rankOf(a) < rankOf(b); }

 private:
  std::size_t rankOf(aps::Operation* operation) const { return rank_.emplace(operation, rank_.size()).first->second; }
  mutable std::unordered_map<aps::Operation*, std::size_t> rank_;
};

struct ByContextOrder {
  const ContextOrder* order;
  bool operator()(aps::Operation* a, aps::Operation* b) const { return (*order)(a, b); }
};
typedef std::set<aps::Operation*, ByContextOrder> OperationSet;

// The transport durations are out of force while the scope lives and come
// back, the same rows, however it ends.
class TransportTakenOut {
 public:
  TransportTakenOut() : saved_(aps::TransportationDurMgr::instance().getTransportations()) {
    aps::TransportationDurMgr::instance().updateTransportations({});
  }
  ~TransportTakenOut() { aps::TransportationDurMgr::instance().updateTransportations(saved_); }
  TransportTakenOut(const TransportTakenOut&) = delete;
  TransportTakenOut& operator=(const TransportTakenOut&) = delete;

 private:
  const std::vector<aps::TransportationDuration*> saved_;
};

boost::shared_ptr<aps::DefaultOperationSelectStrategy> selectionBy(const char* comparator) {
  const boost::shared_ptr<aps::DefaultOperationSelectStrategy> selection =
      boost::make_shared<aps::DefaultOperationSelectStrategy>();
  selection->setOpertionSortStrategy(
      aps::RegistersManager::createObj<boost::shared_ptr<aps::DefaultOperationSelectStrategy::Comparator>>(
          aps::RegistersKey::OPERATION_COMPARE, comparator));
  return selection;
}

// Each scheduled operation remembers its placement as its original schedule
// and leaves its resources; locked work too.
void retract(const OperationSet& operations) {
  std::vector<aps::Operation*> placed;
  for (aps::Operation* operation : operations) {
    const boost::shared_ptr<aps::OperationSchedule>& schedule = operation->getSchedule();
    if (!schedule) continue;
    operation->setOrignalSchedule(schedule);
    placed.push_back(operation);
  }
  eraseFromResources(placed, std::set<aps::Operation*>(placed.begin(), placed.end()));
}

// A remainder of the glass line is planned by the glass-line steps.
bool glassLineRemainder(const aps::Operation& remainder, const aps::Operation* parent) {
  static const aps::SpecKey coating = [] {
    aps::SpecKey key;
    key.name = "膜系";
    return key;
  }();
  return remainder.hasTag("中空") || remainder.hasTag("夹层") || (parent && parent->getSpec(coating));
}

void markComplete(aps::Operation& operation) {
  operation.setStatus(aps::Operation::StatusEnum::complete);
  const boost::shared_ptr<aps::Operation> parent = operation.getParentOperationPtr();
  if (parent) parent->setStatus(aps::Operation::StatusEnum::complete);
}

// Split sub-operations before `operation` on its routing, the farthest
// first. Frozen pieces stay where they are and are not collected; the walk
// goes on past them.
void walkSplitPredecessors(aps::Operation* operation, const FrozenWork& frozen, OperationSet& found,
                           std::set<aps::Operation*>& walked) {
  const boost::shared_ptr<std::vector<aps::Operation*>>& prevs = operation->getPrev4Routing();
  if (!prevs) return;
  for (aps::Operation* prev : *prevs) {
    if (prev->getType() == aps::Operation::ORIGINAL_OPERATION || !walked.insert(prev).second) continue;
    walkSplitPredecessors(prev, frozen, found, walked);
    if (!frozen.isFrozen(*prev)) found.insert(prev);
  }
}

struct Replanning {
  const FeedbackModule& module;
  aps::ApsContext& context;
  aps::ApsContext& clone;
  const boost::shared_ptr<aps::SchedulingParameter>& newParam;
  boost::posix_time::ptime planBegin;
  // The feedback file, for the lines that name a record.
  std::string path;

  void run(const std::vector<Feedback>& records) const;
};

void Replanning::run(const std::vector<Feedback>& records) const {
  const ContextOrder order(clone);
  const ByContextOrder byOrder{&order};
  // Work on a resource's fixed timeline is neither taken down nor placed
  // again, and a report on it is not placed.
  const FrozenWork frozen(clone);

  // 1. The reported operations and their split predecessors.
  std::map<aps::Operation*, std::vector<Feedback>, ByContextOrder> reported(byOrder);
  OperationSet splitPredecessors(byOrder);
  std::set<aps::Operation*> walked;
  for (std::size_t index = 0; index < records.size(); ++index) {
    const Feedback& record = records[index];
    if (!record.operation || !record.resource) continue;
    if (frozen.isFrozen(*record.operation)) {
      LOG4CPLUS_WARN(log4cplus::Logger::getRoot(), "feedbackModule: " << path << ".[" << index << "] reports on "
                                                       << record.operation->getId()
                                                       << ", frozen work on a resource's fixed timeline: it stays");
      continue;
    }
    // An operation the plan holds no piece of has no placement to fix: its
    // work is all still to be planned, and the report cannot say which
    // share of it the floor has done.
    if (record.operation->getType() == aps::Operation::ORIGINAL_OPERATION) {
      LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), "feedbackModule: " << path << ".[" << index << "].operationId ["
                                                        << record.operation->getId()
                                                        << "] is not planned: there is no piece to fix at its report");
      throw std::runtime_error("process feedback:" + record.operation->getId() + " failed!");
    }
    reported[record.operation].push_back(record);
    walkSplitPredecessors(record.operation, frozen, splitPredecessors, walked);
  }
  for (const auto& entry : reported) splitPredecessors.erase(entry.first);

  // 2. Everything placed from the plan's begin on leaves the plan, frozen
  // work apart.
  OperationSet later(byOrder);
  for (const boost::shared_ptr<aps::Resource>& resource : clone.resources) {
    for (aps::Operation* operation : resource->getOperations(planBegin)) {
      if (!frozen.isFrozen(*operation)) later.insert(operation);
    }
  }
  LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), "xxxxxxxxxx:" << later.size());
  retract(later);

  // 3. One record per operation, in the lists of their resources by begin.
  std::map<const aps::Resource*, std::size_t> resourceRank;
  for (const boost::shared_ptr<aps::Resource>& resource : clone.resources) {
    resourceRank.emplace(resource.get(), resourceRank.size());
  }
  std::map<std::size_t, std::list<FeedbackWithStrategy>> byResource;
  const boost::shared_ptr<aps::OperationAssignStrategy> fixedTime =
      boost::make_shared<OperationAssignStrategy4FixedTime>();
  for (const auto& entry : reported) {
    const Feedback merged = toFeedback(entry.second, planBegin);
    merged.operation->setStatus(aps::Operation::StatusEnum::timeToPlan);
    const std::size_t rank = resourceRank.emplace(merged.resource, resourceRank.size()).first->second;
    std::list<FeedbackWithStrategy>& list = byResource[rank];
    const auto at = std::find_if(list.begin(), list.end(), [&merged](const FeedbackWithStrategy& placed) {
      return !(*placed.processBeginTime < *merged.processBeginTime);
    });
    list.insert(at, FeedbackWithStrategy(merged, fixedTime));
  }

  // 4, 5. Placed at their reported times; the rest of their work is split
  // off.
  clone.backlogOperations.clear();
  OperationSet handedBack(byOrder);
  for (const auto& entry : byResource) {
    for (const FeedbackWithStrategy& record : entry.second) {
      later.erase(record.operation);
      const boost::shared_ptr<aps::Operation> remainder = module.assignFeedback(&clone, record);
      if (!remainder) continue;
      const boost::shared_ptr<aps::Operation> parent = remainder->getParentOperationPtr();
      if (glassLineRemainder(*remainder, parent.get())) {
        for (const boost::shared_ptr<aps::Operation>& piece : parent->getSplittedOperations()) {
          piece->setStatus(aps::Operation::StatusEnum::locked);
        }
        handedBack.insert(parent.get());
      } else {
        clone.addBacklogOperation(remainder);
        remainder->makeTheSplitEffective(true);
      }
    }
  }
  // 6. A later step of the chain plans the glass line's parents.
  for (aps::Operation* parent : handedBack) context.addBacklogOperation(parent->shared_from_this());
  // 7.
  retract(splitPredecessors);

  // 8. Pass 1: the remainders forwards from their reports.
  const boost::shared_ptr<aps::SchedulingParameter> passParam = boost::make_shared<aps::SchedulingParameter>();
  passParam->sortStrategyForResource = lastScheduledRanking();
  passParam->assignStrategyForOperation =
      boost::make_shared<DefaultAssignStrategy>(boost::make_shared<OperationAssignStrategy4FreeTime>());
  passParam->beginTime = clone.beginTime();
  passParam->endTime = clone.endTime();
  clone.schedulingParameter = passParam;
  passParam->sortStrategyForOperation = selectionBy(R"({ "priorityForOperation":{}})");
  passParam->setDirection(aps::DirectionEnum::Positive);
  {
    const TransportTakenOut noTransport;
    module.getSolver()->processSpec(&clone);
  }

  // 9. Pass 2: the split predecessors backwards.
  passParam->sortStrategyForOperation->setOpertionSortStrategy(
      aps::RegistersManager::createObj<boost::shared_ptr<aps::DefaultOperationSelectStrategy::Comparator>>(
          aps::RegistersKey::OPERATION_COMPARE, R"({ "lastStartTimeForOperation":{}})"));
  passParam->setDirection(aps::DirectionEnum::Reverse);
  clone.backlogOperations.clear();
  for (aps::Operation* operation : splitPredecessors) {
    markComplete(*operation);
    clone.addBacklogOperation(operation->shared_from_this());
    later.erase(operation);
  }
  module.getSolver()->processSpec(&clone);

  // 10. Pass 3: the rest on the resources it stood on.
  clone.schedulingParameter = newParam;
  clone.backlogOperations.clear();
  const ResourcesLimit limit(std::set<aps::Operation*>(later.begin(), later.end()));
  for (aps::Operation* operation : later) {
    markComplete(*operation);
    clone.addBacklogOperation(operation->shared_from_this());
  }
  module.getSolver()->processSpec(&clone);
  LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), "总共有[" << later.size() << "]道工序需要进行自动反馈调整!");
}

}  // namespace

FeedbackModule::FeedbackModule()
    : moduleAssignHelper(boost::make_shared<aps::OperationAssignHelperWithoutSplit>()),
      solver(boost::make_shared<ApsSolver4Rule>(moduleAssignHelper)) {}

FeedbackModule::~FeedbackModule() = default;

void FeedbackModule::setBind(objweave::Binder* binder, bool) {
  const std::string defaultName = "feedback.json";
  binder->bind("feedbackFileName", feedbackFileName, &defaultName);
  const bool keepOthers = autoAdjustOtherSchedules;
  binder->bind("autoAdjustOtherSchedules", autoAdjustOtherSchedules, &keepOthers);
  const bool keepJust = justAutoAdjust;
  binder->bind("justAutoAdjust", justAutoAdjust, &keepJust);

  binder->bindDynamicTypeImp("solver", solver, solver);
  if (!solver) solver = boost::make_shared<ApsSolver4Rule>(moduleAssignHelper);

  const Json::Value earliestAvailable = libkestrel::Str2Json(R"({"EarliestAvailable":{}})");
  boost::shared_ptr<objweave::BinderImpBase::Backup> scope;
  if (binder->getBinderImp()) {
    scope = binder->getBinderImp()->regClassRegisterWithAutoRollBack(
        &aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::ASSIGN_STRATEGY));
  }
  binder->bindDynamicTypeImp("assignStrategyForOperation", assignStrategyForOperation, &earliestAvailable);
}

void FeedbackModule::processSpec(aps::ApsContext* context) {
  if (!context->schedulingParameter) {
    throw std::runtime_error("feedbackModule: the context has no scheduling parameter: run \"confLoader\" first");
  }
  const boost::shared_ptr<aps::ApsContext> clone = context->clone();
  const boost::shared_ptr<aps::SchedulingParameter> savedParam = clone->schedulingParameter;
  const boost::posix_time::ptime planBegin = clone->beginTime();

  // A module made in code, not bound, times its last pass at the earliest
  // free time, as the bound default does.
  const boost::shared_ptr<aps::OperationAssignStrategy> placing =
      assignStrategyForOperation ? assignStrategyForOperation
                                 : boost::make_shared<OperationAssignStrategy4FreeTime>();
  const boost::shared_ptr<aps::SchedulingParameter> newParam = boost::make_shared<aps::SchedulingParameter>();
  newParam->sortStrategyForResource = lastScheduledRanking();
  newParam->sortStrategyForOperation = selectionBy(R"({ "lastStartTimeForOperation":{}})");
  newParam->assignStrategyForOperation = boost::make_shared<DefaultAssignStrategy>(placing);
  newParam->setDirection(aps::DirectionEnum::Positive);
  newParam->beginTime = context->beginTime();
  newParam->endTime = context->endTime();

  const boost::filesystem::path path = boost::filesystem::path(clone->inputFolder) / feedbackFileName;
  boost::system::error_code error;
  const bool present = boost::filesystem::exists(path, error);
  if (present || justAutoAdjust) {
    std::vector<Feedback> records;
    if (present) {
      adjustment_anchors::IdIndex operations = adjustment_anchors::indexOf(clone->getAllOperations());
      // A piece given back to its operation is found by its id too, so that
      // a report on it is refused by name instead of dropped as unknown.
      for (aps::Operation* operation : clone->getAllOperations()) {
        for (const boost::shared_ptr<aps::Operation>& cancelled : operation->getCancelledOperations()) {
          if (cancelled) operations.emplace(cancelled->getId(), cancelled.get());
        }
      }
      std::map<std::string, aps::Resource*> resources;
      for (const boost::shared_ptr<aps::Resource>& resource : clone->resources) {
        resources[resource->resourceId] = resource.get();
      }
      objweave::JsonBind bind;
      objweave::JsonDecodeBinder& decoder = bind.getDecodeBinder();
      decoder.setLenient(false);
      decoder.regForeignTable(&resources);
      decoder.regForeignTable(&operations);
      const std::unique_ptr<std::vector<Feedback>> decoded(bind.decodeFile<std::vector<Feedback>>(path.string()));
      records = std::move(*decoded);
    }
    const Replanning replanning{*this, *context, *clone, newParam, planBegin, path.string()};
    replanning.run(records);
  }
  context->schedulingParameter = savedParam;
}

}  // namespace algorithm
