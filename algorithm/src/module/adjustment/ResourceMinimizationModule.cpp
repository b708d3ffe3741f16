/*
 * Tries to plan the same backlog with fewer main resources. Each round picks one candidate, takes
 * the movable split pieces of the whole backlog down, puts the candidate out of service and lets
 * the configured module chain plan again. The result stays if the score does not fall and as much
 * is placed as before; otherwise the candidate, the old pieces and the failure reasons are put
 * back. Rounds build on each other through the context, and they end when no candidate is left.
 */
#include "algorithm/module/ResourceMinimizationModule.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_set>

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "algorithm/kpi/KPIForOverDelivery.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/WorkSchedule.h"
#include "libkestrel/module/ChainedModuleV2.h"
#include "module/plan/ConfLoaderRan.h"
#include "module/plan/FailureReasonsKept.h"
#include "module/plan/FrozenWork.h"
#include "module/plan/PlacedBacklog.h"
#include "module/plan/SplitPieceTakeDown.h"
#include "objweave/objweave.h"

namespace algorithm {

namespace {

// A schedule of the plan whose process piece ends after its operation's
// latest end.
bool carriesLateWork(const aps::Resource& resource) {
  // Looks at whatever schedule the operation has on this resource, but judges lateness by the
  // process schedule of its owner, so holding another part of a late operation counts too. Ending
  // exactly at the latest end is not late.
  const boost::shared_ptr<aps::Solution>& plan = resource.getCurentSolution();
  if (!plan) return false;
  for (const aps::Schedule* schedule : plan->getAllSchedules()) {
    const aps::Operation* operation = schedule ? schedule->getOperation() : nullptr;
    const boost::shared_ptr<aps::OperationSchedule> owner = schedule ? schedule->getOperationSchedule() : nullptr;
    if (!operation || !owner) continue;
    const aps::WorkSchedule* process = owner->getSchedule(aps::ScheduleTypeEnum::processSchedule);
    if (process && operation->getLatestEnd() < process->endTime()) return true;
  }
  return false;
}

// A backlog that lists an operation twice is re-planned with the operation
// once; each repeat is named.
void warnRepeatedBacklogEntries(const aps::ApsContext& context) {
  std::unordered_set<const aps::Operation*> seen;
  std::size_t index = 0;
  for (const boost::shared_ptr<aps::Operation>& operation : context.backlogOperations) {
    if (operation && !seen.insert(operation.get()).second) {
      LOG4CPLUS_WARN(log4cplus::Logger::getRoot(),
                     "module resourceMinimizationModule: operationsNeedSchedule.json.["
                         << index << "] operation [" << operation->getId()
                         << "] is listed before; the repeat is left out");
    }
    // Counts null entries and repeats as well, so the number is the position in the backlog: for
    // A, B, A the warning names index 2.
    ++index;
  }
}

// The context's dump folder with an attempt's suffix while it lives; the
// folder as it was afterwards, by exception too.
class AttemptDumpDir {
 public:
  AttemptDumpDir(aps::ApsContext& context, int attempt) : context_(context), before_(context.dumpDir) {
    // With a folder "out", attempt 0 dumps to "out/0/" and attempt 1 to "out/1/", since the suffix
    // is gone again between attempts.
    context_.dumpDir += "/" + std::to_string(attempt) + "/";
  }
  ~AttemptDumpDir() { context_.dumpDir = before_; }
  AttemptDumpDir(const AttemptDumpDir&) = delete;
  AttemptDumpDir& operator=(const AttemptDumpDir&) = delete;

 private:
  aps::ApsContext& context_;
  const std::string before_;
};

}  // namespace

ResourceMinimizationModule::ResourceMinimizationModule() = default;
ResourceMinimizationModule::~ResourceMinimizationModule() = default;

void ResourceMinimizationModule::setBind(objweave::Binder* binder, bool decoding) {
  if (!decoding) return;
  // The chain's steps are modules, whoever made this one.
  boost::shared_ptr<objweave::BinderImpBase::Backup> scope;
  // The scope is declared outside this block so that the module register is still in force when
  // the chain is bound below.
  if (binder->getBinderImp()) {
    scope = binder->getBinderImp()->regClassRegisterWithAutoRollBack(
        &aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::MODULE));
  }
  binder->bind("chainedModules", chainedModules);
}

aps::Resource* ResourceMinimizationModule::chooseCandidate(const aps::ApsContext& context,
                                                           const std::vector<aps::Resource*>& tried) {
  aps::Resource* chosen = nullptr;
  std::size_t fewest = 0;
  for (const boost::shared_ptr<aps::Resource>& resource : context.resources) {
    // Only attempted resources are in the tried list. One skipped for late work is looked at again
    // next round, and can qualify once a kept re-plan has moved that work.
    if (!resource || std::find(tried.begin(), tried.end(), resource.get()) != tried.end()) continue;
    if (resource->resourceType != aps::ResourceTypeEnum::mainResource) continue;
    // Out of service already: nothing to take out, and an undone attempt
    // would bring it into service.
    if (!resource->available) continue;
    if (carriesLateWork(*resource)) continue;
    const boost::shared_ptr<aps::Solution>& plan = resource->getCurentSolution();
    const std::size_t schedules = plan ? plan->getAllSchedules().size() : 0;
    // The strict comparison lets the first in context order win a tie: with 5, 2 and 2 schedules
    // the second resource is chosen. A resource without a plan counts as 0.
    if (!chosen || schedules < fewest) {
      chosen = resource.get();
      fewest = schedules;
    }
  }
  return chosen;
}

// The shared pointers keep the pieces alive while they are down. Frozen pieces are left out, so
// they stay where they are even when their resource goes out of service.
ResourceMinimizationModule::Pieces ResourceMinimizationModule::getSubOperations(const aps::ApsContext& context) {
  const FrozenWork frozen(context);
  Pieces pieces;
  // A piece that stands for steps of several operations (a linked line
  // placed as one group) is a piece of each of them: taken down and put
  // back once.
  std::unordered_set<const aps::Operation*> listed;
  for (const aps::Operation* operation : distinctBacklog(context)) {
    for (aps::Operation* piece : frozen.movablePieces(*operation)) {
      if (listed.insert(piece).second) pieces.push_back(piece->shared_from_this());
    }
  }
  return pieces;
}

void ResourceMinimizationModule::cancelOperations(const Pieces& pieces) {
  for (const boost::shared_ptr<aps::Operation>& piece : pieces) takeDownSplitPiece(*piece);
}

void ResourceMinimizationModule::setOperations(const Pieces& pieces) {
  for (const boost::shared_ptr<aps::Operation>& piece : pieces) {
    putBackSplitPiece(*piece);
  }
}

// Higher counts as better: a drop in this score undoes an attempt.
double ResourceMinimizationModule::getKPI(const aps::ApsContext& context) {
  return KPIForOverDelivery().get(KPIForContext::Parameter{&context});
}

void ResourceMinimizationModule::processSpec(aps::ApsContext* context) {
  std::vector<aps::Resource*> tried;
  for (int attempt = 0;; ++attempt) {
    aps::Resource* const candidate = chooseCandidate(*context, tried);
    if (!candidate) return;
    // Asked only once there is a candidate, so a missing chain does no harm when nothing can be
    // tried, and before the plan is touched.
    if (!chainedModules) {
      throw std::runtime_error(
          "module resourceMinimizationModule: conf.json key \"chainedModules\" is missing; resource [" +
          candidate->resourceId + "] can not be re-planned without it");
    }
    requireConfLoaderRan(*context, "resourceMinimizationModule",
                         "re-plan with; resource [" + candidate->resourceId + "] is left in service");
    if (attempt == 0) warnRepeatedBacklogEntries(*context);
    const double before = getKPI(*context);
    const PlacedBacklog placedBefore(*context);
    const FailureReasonsKept reasonsBefore(*context);
    // The score, placed amounts, reasons and pieces must all be taken before the next step, which
    // empties the plan they describe.
    const Pieces saved = getSubOperations(*context);
    cancelOperations(saved);
    candidate->available = false;
    {
      const AttemptDumpDir dumps(*context, attempt);
      chainedModules->process(context);
    }
    const double after = getKPI(*context);
    // A score going from 0.9 to 0.9 passes and one going to 0.8 fails; an equal score still fails
    // if some operation is placed less than before.
    if (!(before > after) && placedBefore.placesAsMuch()) {
      LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), "资源:" << candidate->resourceCode << "禁用成功!");
    } else {
      candidate->available = true;
      // The pieces are collected afresh because the chain may have made ones that are not among
      // the saved. They come down before the saved ones go back, or both plans would stand at
      // once.
      cancelOperations(getSubOperations(*context));
      setOperations(saved);
      reasonsBefore.giveBack();
      LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), "资源:" << candidate->resourceCode << "禁用失败!");
    }
    // Needed after an undone attempt above all: the resource is available again and would
    // otherwise be chosen forever.
    tried.push_back(candidate);
  }
}

}  // namespace algorithm
