#include "algorithm/module/ApsSolver4Rule.h"

#include <json/value.h>
#include <log4cplus/logger.h>
#include "libkestrel/log/WholeMessageLog.h"

#include <boost/assert.hpp>
#include <boost/make_shared.hpp>
#include <iostream>
#include <list>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "algorithm/module/ProgressDisplay.h"
#include "module/plan/ConfLoaderRan.h"
#include "module/plan/PlanUnitsOfContext.h"
#include "module/plan/UnplacedReasons.h"
#include "algorithm/obj/DefaultSchedulingParameter.h"
#include "algorithm/strategy/DumoRouteSearch.h"
#include "algorithm/strategy/OperationCompareForDumoFirst.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "objweave/NestedRecord.h"
#include "kernel/manager/RuleManager.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/FailedReason.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "kernel/strategy/OperationAssignStrategy.h"
#include "kernel/strategy/OperationCompareParameter.h"
#include "kernel/strategy/OperationReSorter.h"
#include "kernel/strategy/ScheduleComparator.h"
#include "kernel/utility/IOperationAssignHelper.h"
#include "kernel/utility/OperationAssignHelperWithSplit.h"
#include "objweave/Binder.h"

namespace algorithm {

namespace {

bool committed(const aps::Operation& operation) {
  const boost::shared_ptr<aps::OperationSchedule>& schedule = operation.getSchedule();
  return schedule && schedule->hasAssignedResources();
}

// An input piece (an operation record with "parentId") that no fixed
// schedule placed is a share of its parent still to be planned. Nothing hands
// it out on its own when the backlog names the parent, so it is given back to
// the parent first: the parent's placement then covers its quantity, after
// the parent's predecessors, instead of leaving it unplaced beside the pieces
// cut for the rest. A piece the backlog names itself is left to its own hand-
// out, which gives it back the same way. Placed pieces stay.
void giveBackUnplacedInputPieces(const std::list<aps::Operation*>& backlog) {
  std::unordered_set<const aps::Operation*> handedOut(backlog.begin(), backlog.end());
  for (aps::Operation* operation : backlog) {
    if (!operation || operation->getType() != aps::Operation::ORIGINAL_OPERATION) continue;
    std::vector<aps::Operation*> unplacedInput;
    for (const boost::shared_ptr<aps::Operation>& piece : operation->getSplittedOperations()) {
      if (piece && piece->isOriginalOperation() && !committed(*piece) && !handedOut.count(piece.get())) {
        unplacedInput.push_back(piece.get());
      }
    }
    for (aps::Operation* piece : unplacedInput) operation->retrieveOperation(piece, true);
  }
}

// Whether some operation of `operations`, or one after it in its routing,
// is a GH step. The walk's memo goes with it, before the run builds its plan.
bool reachesGH(const std::list<aps::Operation*>& operations) {
  DumoRouteSearch probe;
  for (const aps::Operation* operation : operations) {
    if (probe.gh(operation)) return true;
  }
  return false;
}

}  // namespace

ApsSolver4Rule::ApsSolver4Rule() : ApsSolver4Rule(boost::make_shared<aps::OperationAssignHelperWithSplit>()) {}

ApsSolver4Rule::ApsSolver4Rule(boost::shared_ptr<aps::IOperationAssignHelper> helper) : helper_(std::move(helper)) {}

ApsSolver4Rule::~ApsSolver4Rule() = default;

void ApsSolver4Rule::setBind(objweave::Binder* binder, bool) {
  const bool reSort = alwaysReSort_;
  binder->bind("alwaysReSortOperations", alwaysReSort_, &reSort);

  // Read only: a module's recorded configuration leaves the parameter alone.
  if (auto* decoder = dynamic_cast<objweave::JsonDecodeBinder*>(binder->getBinderImp())) {
    static const std::string kKey = "schedulingParameter";
    Json::Value json;
    binder->bind(kKey, json, &json);
    if (json.isNull()) {
      parameter_.reset();
      objweave::probeNestedRecord<DefaultSchedulingParameter>(decoder, kKey);
    } else {
      if (!json.isObject()) throw objweave::ParseErrorException(kKey, "shoulbe be a object");
      const boost::shared_ptr<DefaultSchedulingParameter> parameter = boost::make_shared<DefaultSchedulingParameter>();
      objweave::decodeNestedRecord(decoder, kKey, json, *parameter);
      parameter_ = parameter;
    }
  }

  boost::shared_ptr<objweave::BinderImpBase::Backup> scope;
  if (binder->getBinderImp()) {
    scope = binder->getBinderImp()->regClassRegisterWithAutoRollBack(
        &aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::ASSIGN_HELPER));
  }
  binder->bindDynamicTypeImp("assignHelper", helper_, helper_);
}

void ApsSolver4Rule::processSpec(aps::ApsContext* context) {
  BOOST_ASSERT_MSG(context && context->ruleManager, "a solver run needs a context with its rule manager");
  BOOST_ASSERT_MSG(helper_, "a solver run needs an assign helper");
  context->ruleManager->init(context);

  std::list<aps::Operation*> working = context->getBacklogOperations();
  const std::size_t expected = working.size();
  // A caller running many solves over the same work orders keeps the plan
  // units and their table; otherwise they are listed here, O(u log u).
  const PlanUnitsKept* kept = PlanUnitsInUse::of(*context);
  const std::list<aps::PlanUnit*> planUnits = kept ? std::list<aps::PlanUnit*>() : planUnitsOf(*context);

  if (parameter_) context->schedulingParameter = parameter_;
  // Without settings of its own the solver plans with what "confLoader" put
  // into the context.
  if (!parameter_) requireConfLoaderRan(*context, "solver4Rule", "plan with");
  // Held for the run: a strategy may replace the context's parameter.
  const boost::shared_ptr<aps::SchedulingParameter> parameter = context->schedulingParameter;
  parameter->init(context);
  const boost::shared_ptr<aps::DefaultOperationSelectStrategy> selection = parameter->sortStrategyForOperation;
  if (!selection) {
    throw std::runtime_error(
        "solver4Rule: the scheduling parameter has no \"sortStrategyForOperation\": nothing orders the backlog");
  }
  // No ranking configured: every placement is as good as another, and the
  // first one found is taken.
  boost::shared_ptr<aps::IScheduleComparator> comparator = parameter->sortStrategyForResource;
  if (!comparator) comparator = boost::make_shared<aps::ScheduleComparator>();
  const boost::shared_ptr<aps::OperationAssignStrategy> defaultStrategy = parameter->assignStrategyForOperation;
  const aps::DirectionEnum::Type direction =
      parameter->scheduleDirection ? *parameter->scheduleDirection : aps::DirectionEnum::Positive;

  giveBackUnplacedInputPieces(working);

  aps::OperationSortParameter sortParameter = kept
                                                 ? aps::OperationSortParameter(working, kept->units(), kept->table())
                                                 : aps::OperationSortParameter(working, planUnits);
  selection->init(context);
  helper_->init(context);
  selection->sort(sortParameter);
  // Built on the sorted list before anything is popped from it.
  std::unique_ptr<aps::OperationReSorter> reSorter;
  if (alwaysReSort_) reSorter.reset(new aps::OperationReSorter(*selection, sortParameter));

  aps::Operation* operation = selection->pop(working);
  if (operation) operation->setPreOrNextUnScheduled(false);

  aps::IOperationAssignHelper::Parameter request(nullptr, *parameter, nullptr);
  request.remainingOperations = &working;

  ProgressDisplay progress(expected, std::cout, *this);

  log4cplus::Logger root = log4cplus::Logger::getRoot();
  const bool logging = root.isEnabledFor(log4cplus::INFO_LOG_LEVEL);
  // The log asks of every placed operation whether its routing leads to
  // coating, and the walk's memo of every operation would stand through the
  // run at its memory peak. A split part is named by the operation it is cut
  // from and keeps that operation's successors, so a run whose backlog
  // reaches no GH step never comes to one, and every answer is "false".
  std::unique_ptr<DumoRouteSearch> routes;
  if (logging && reachesGH(working)) routes = std::make_unique<DumoRouteSearch>();
  // The log line is built in place: on a large plant it runs to megabytes,
  // and a streamed copy of it would stand at the run's memory peak.
  std::string placementLog = "xxxxxxxxx:";

  while (operation) {
    progress.advance();
    if (operation->getType() == aps::Operation::SUB_OPERATION || operation->getLeftQuantity() > 0.0) {
      operation->setAssignedIndex(++placements_);
      request.operation = operation;
      if (logging) {
        const bool coating = routes && OperationCompareForDumoFirst::leadsToCoating(*routes, operation);
        // Appended piece by piece: a concatenated line was a string built and
        // grown for every placement before it was copied in.
        placementLog.append("operation:").append(operation->getId()).append(coating ? ",true" : ",false");
        placementLog.append(", priority:").append(std::to_string(operation->getPriority()));
        placementLog.append(" index:").append(std::to_string(placements_)).append("\n");
      }
      Json::Value reasons(Json::arrayValue);
      request.failedReasons = &reasons;
      request.selectionCache = selection->cache;

      boost::shared_ptr<aps::OperationAssignStrategy> strategy = operation->getAssignStrategy();
      if (!strategy) strategy = defaultStrategy;
      if (!strategy) {
        throw std::runtime_error("solver4Rule: operation:" + operation->getId() +
                                 " has no assign strategy and the scheduling parameter has no "
                                 "\"assignStrategyForOperation\"");
      }
      helper_->init(comparator, strategy);
      if (helper_->assign(request)) {
        operation->clearFailedReason();
      } else {
        operation->appendFailedReasons(reasons);
      }
      request.failedReasons = nullptr;
    }
    if (reSorter) reSorter->reSort(operation);
    operation = selection->pop(working);
    if (operation) operation->setPreOrNextUnScheduled(false);
  }
  progress.finish();
  routes.reset();  // Its memo of every operation need not stand beside the log line.
  libkestrel::logWholeMessage(root, log4cplus::INFO_LOG_LEVEL, placementLog, LOG4CPLUS_MACRO_FILE(), __LINE__,
                              LOG4CPLUS_MACRO_FUNCTION());

  for (const boost::shared_ptr<aps::Operation>& backlog : context->backlogOperations) {
    if (backlog && leftUnplaced(*backlog)) explainUnplaced(*backlog, direction);
  }
}

}  // namespace algorithm
