/*
 * Shifts work that feeds the backlog to later times and then tidies the lines it ran on.
 * processSpec drives three stages over the same operations: reduce places each collected
 * predecessor again backwards, close to its successors, then the continue stage and the adjust
 * stage place whole lines again forwards. The solvers run on clones of the context whose backlog
 * is replaced, while the operations in it are the context's own, so their placements carry over
 * from stage to stage. The context needs a scheduling parameter before the first stage starts.
 */
#include "algorithm/module/ReduceInventoryModule.h"

#include <stdexcept>
#include <unordered_set>

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "algorithm/module/CoatingWalks.h"
#include "algorithm/module/LastScheduleRecords.h"
#include "algorithm/module/ResourcesLimitAssigned.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/manager/FulfillmentManager.h"
#include "kernel/obj/DumoRouting.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "localOptimizer/LimitSupport.h"
#include "module/customerLines/TakenOffPlacements.h"
#include "module/plan/FrozenWork.h"
#include "objweave/ParseErrorException.h"
#include "objweave/objweave.h"

namespace algorithm {

// The default for reverseAdjustSolver, used when binding leaves none. It brings its own scheduling
// parameter, whose REVERSE direction makes the run work back from the successors that reduce holds
// fixed.
const char* const ReduceInventoryModule::kReverseAdjustSolver = R"({
  "solver4Rule":{
    "schedulingParameter": {
      "scheduleDirection": "REVERSE",
      "sortStrategyForResource": { "strategies": [ { "lastScheduled": {} } ] },
      "assignStrategyForOperation": { "earliestAvailable": {} },
      "beginTime": "1999-12-11 08:00:00",
      "endTime": "9999-12-18 08:00:00",
      "sortStrategyForOperation":{"strategies":[{"lastStartTimeForOperation":{"rule":"DESC"}}]}
    },
    "assignHelper": {
      "withoutSplit": {
        "postProcessors":[{"makeEffective":{"justSetAssign":true}}]
      }
    }
  }})";

// Unlike the backward solver, this one names no scheduling parameter, so the order, ranking and
// direction that placeAgain sets on the clone are the ones that count.
const char* const ReduceInventoryModule::kReAssignSolver = R"({"solver4Rule": {
  "assignHelper": {
    "withoutSplit": {
      "postProcessors": [ { "makeEffective": {"justSetAssign": true} } ]
    }
  }
}})";

bool ReduceInventoryModule::OperationCompareById::operator()(const aps::Operation* a, const aps::Operation* b) const {
  // Ordering by id rather than by address makes a walk over such a set come out the same from run
  // to run. Two operations with equal ids count as one in it.
  return a->getId() < b->getId();
}

ReduceInventoryModule::ReduceInventoryModule() = default;
ReduceInventoryModule::~ReduceInventoryModule() = default;

void ReduceInventoryModule::setBind(objweave::Binder* binder, bool) {
  binder->bind("operationTags", operationTags_);
  {
    boost::shared_ptr<objweave::BinderImpBase::Backup> scope;
    if (binder->getBinderImp()) {
      // The scope object keeps the module register in force while the solver's type is looked up
      // and rolls it back at the closing brace, so later bindings are not affected.
      scope = binder->getBinderImp()->regClassRegisterWithAutoRollBack(
          &aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::MODULE));
    }
    const boost::shared_ptr<Solver> kept = reverseAdjustSolver_;
    binder->bindDynamicTypeImp("reverseAdjustSolver", reverseAdjustSolver_, kept);
  }
  if (!reverseAdjustSolver_) {
    reverseAdjustSolver_ =
        aps::RegistersManager::createObj<boost::shared_ptr<Solver>>(aps::RegistersKey::MODULE, kReverseAdjustSolver);
  }
}

void ReduceInventoryModule::requireSchedulingParameter(const aps::ApsContext& context) {
  if (!context.schedulingParameter) {
    throw std::runtime_error("reduceInventoryModule: the context has no scheduling parameter: run \"confLoader\" first");
  }
}

void ReduceInventoryModule::processSpec(aps::ApsContext* context) {
  // Every stage places on clones, and a clone copies the parameter.
  requireSchedulingParameter(*context);
  const auto dump = [context](const char* stage) { context->dump4Debug(context->dumpDir + stage); };
  const OperationSet backlog = getBacklogOperationsSet(context);
  const OperationList reduced = getReduceOperations(context, backlog);
  const boost::posix_time::ptime latest(boost::gregorian::date(9999, 12, 31), boost::posix_time::time_duration(23, 59, 59));
  // The latest end is raised before the backward run so that an earlier limit cannot stop an
  // operation from moving later.
  for (const boost::shared_ptr<aps::Operation>& operation : reduced) operation->setLatestEnd(latest);
  dump("/1_reduce/before_process/");
  refreshLashScheduleInfo(reduced);
  reduce(context, backlog, reduced);
  dump("/2_continue/before_process/");
  processContinue(context);
  dump("/2_continue/after_process/");
  dump("/3_adjust/before_process/");
  adjustQMG(context);
  dump("/3_adjust/after_process/");
}

void ReduceInventoryModule::reduce(aps::ApsContext* context, const OperationSet& backlog,
                                   const OperationList& reduced) const {
  // The backlog successors of the moved operations stand fixed while they
  // move: the backward solver places against them.
  std::vector<aps::Operation*> fixed;
  std::unordered_set<const aps::Operation*> listed;
  for (const boost::shared_ptr<aps::Operation>& operation : reduced) {
    const boost::shared_ptr<std::vector<aps::Operation*>>& successors = operation->getNext4Routing();
    if (!successors) continue;
    for (aps::Operation* successor : *successors) {
      // Two moved operations may share a successor; listed lets it in once. Successors outside the
      // backlog keep their status.
      if (successor && backlog.count(successor) && listed.insert(successor).second) fixed.push_back(successor);
    }
  }
  // The guard lives until the method returns, so it covers all solver runs in the loop.
  const ResourcesLimitAssigned_ guard(reduced);
  const boost::shared_ptr<aps::ApsContext> clone = context->clone();
  for (const boost::shared_ptr<aps::Operation>& operation : reduced) {
    // One record per operation: if a placement fails, only that operation goes back, and the moves
    // made before it stand.
    TakenOffPlacements takenOff;
    if (const boost::shared_ptr<aps::OperationSchedule> schedule = operation->getSchedule()) {
      limit_support::forgetCarriedPieces(*schedule);
      schedule->setUnAssigned(true);
      operation->setSchedule(boost::shared_ptr<aps::OperationSchedule>());
      takenOff.add(*operation, schedule);
    }
    // Set again before every run, since a run may change statuses.
    for (aps::Operation* successor : fixed) successor->setStatus(aps::Operation::StatusEnum::feedback);
    // This loop has to come second. An operation that is both a successor and one of the moved
    // ones is first set to feedback and then to complete, so it ends up movable.
    for (const boost::shared_ptr<aps::Operation>& moved : reduced) moved->setStatus(aps::Operation::StatusEnum::complete);
    // Only the clone's backlog is narrowed to the one operation; the context's own list is left
    // alone.
    clone->backlogOperations.assign(1, operation);
    reverseAdjustSolver_->processSpec(clone.get());
    // No room before its successors (one that started early, say): it
    // stays where it was rather than leave them waiting for it.
    takenOff.putBackUnlessAllPlaced();
  }
  context->dump4Debug(context->dumpDir + "/1_reduce/after_process/");
}

ReduceInventoryModule::OperationSet ReduceInventoryModule::getBacklogOperationsSet(aps::ApsContext* context) const {
  OperationSet backlog;
  for (const boost::shared_ptr<aps::Operation>& operation : context->backlogOperations) {
    if (operation && operation->getType() == aps::Operation::ORIGINAL_OPERATION) backlog.insert(operation.get());
  }
  return backlog;
}

bool ReduceInventoryModule::qualifies(const aps::Operation& operation) const {
  // No tag list at all lets each operation through, while a list that is present but empty matches
  // nothing.
  if (!operationTags_) return true;
  const std::set<std::string>& tags = operation.getTags();
  for (const std::string& tag : *operationTags_) {
    if (tags.count(tag)) return true;
  }
  return false;
}

namespace {

// Appends a "complete" operation that `held` does not hold yet.
void addWhenComplete(const boost::shared_ptr<aps::Operation>& operation, ReduceInventoryModule::OperationList& result,
                     std::unordered_set<const aps::Operation*>& held) {
  // The status is tested first, so an operation that is not complete is not noted in held.
  if (operation->getStatus() == aps::Operation::StatusEnum::complete && held.insert(operation.get()).second) {
    result.push_back(operation);
  }
}

}  // namespace

ReduceInventoryModule::OperationList ReduceInventoryModule::getReduceOperations(aps::ApsContext* context,
                                                                                const OperationSet& backlog) const {
  // This pass covers all operations of the context, not just the backlog, and runs before the
  // first predecessor is collected.
  for (const boost::shared_ptr<aps::Operation>& operation : context->operations) {
    if (!operation) continue;
    for (const boost::shared_ptr<aps::Operation>& piece : operation->getSplittedOperations()) {
      if (piece && piece->getSchedule()) limit_support::forgetCarriedPieces(*piece->getSchedule());
    }
  }
  const kernel::FulfillmentManager& links = kernel::FulfillmentManager::instance();
  const FrozenWork frozen(*context);
  OperationList result;
  std::unordered_set<const aps::Operation*> held;
  for (aps::Operation* operation : backlog) {
    if (!qualifies(*operation) || !operation->getPrev4Routing()) continue;
    // Predecessors are read from the split pieces, so a backlog operation without pieces adds
    // nothing. If two pieces share a predecessor P, held keeps P to one entry, at the place where
    // it was first met.
    for (const boost::shared_ptr<aps::Operation>& piece : operation->getSplittedOperations()) {
      if (!piece || !piece->getPrev4Routing()) continue;
      const std::vector<aps::Operation*>& predecessors = *piece->getPrev4Routing();
      for (aps::Operation* predecessor : predecessors) {
        if (!predecessor || frozen.isFrozen(*predecessor) || aps::isDumo(predecessor) ||
            links.isVirtual(predecessor, operation)) {
          continue;
        }
        addWhenComplete(predecessor->shared_from_this(), result, held);
      }
    }
  }
  LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), "reduce_backlog_operations size:" << result.size());
  return result;
}

void ReduceInventoryModule::getPrevBacklogOperations(const boost::shared_ptr<aps::Operation>& operation,
                                                     const OperationSet&, OperationList& result, bool) const {
  std::unordered_set<const aps::Operation*> held;
  // The set is rebuilt from result on each call, so repeated calls on the same list add no
  // operation twice.
  for (const boost::shared_ptr<aps::Operation>& listed : result) held.insert(listed.get());
  addWhenComplete(operation, result, held);
}

void ReduceInventoryModule::getNextOperations(aps::Operation* operation, std::vector<aps::Operation*>& out) const {
  appendSuccessors(operation, out);
}

bool ReduceInventoryModule::isDumo(const aps::Schedule* schedule) const { return feedsCoating(*schedule); }

void ReduceInventoryModule::refreshLashScheduleInfo(const OperationList& operations) const {
  // The namespace has to be spelled out: the member of the same name hides the free function, and
  // an unqualified call would not reach it.
  algorithm::refreshLashScheduleInfo(operations);
}

}  // namespace algorithm
