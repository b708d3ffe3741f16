/*
 * After a tagged operation is placed, plans its movable predecessors again with a solver, so that
 * they stand against the new placement. The placement is first committed to the plan through
 * ahead_, then each predecessor is taken off, solved in a context of its own, and either left
 * where the solver put it or returned to its former place. The same ahead_ record is taken back by
 * rollback and forgotten by makeEffective. The solver comes from the binding, or from the default
 * text below when none is bound.
 */
#include "algorithm/strategies/postProcessors/PostProcessForReduceInventory.h"

#include <sstream>

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/ScheduleTypeEnum.h"
#include "kernel/obj/SpecKey.h"
#include "kernel/obj/WorkSchedule.h"
#include "kernel/utility/ToolsForEffectiveOneTime.h"
#include "libkestrel/module/Module.h"
#include "objweave/ParseErrorException.h"
#include "objweave/objweave.h"

namespace algorithm {

namespace {

// Used only when decoding yields no solver. It plans in REVERSE with a wide horizon, so the
// predecessors are fitted backward from the placement already on the plan.
const char* const kReduceInventoryDefaultSolver = R"({"solver4Rule": {
  "schedulingParameter": {
    "scheduleDirection": "REVERSE",
    "sortStrategyForResource": {"strategies": [{"earliestAvailable": {"rule": "DESC"}}]},
    "assignStrategyForOperation": {"earliestAvailable": {}},
    "beginTime": "1999-12-11 08:00:00",
    "endTime": "9999-12-18 08:00:00",
    "sortStrategyForOperation": {"strategies": [], "checkNeighbor": false}
  },
  "assignHelper": {"withoutSplit": {
    "preProcess": {"forcingSSEE": {}},
    "postProcessors": [{"makeEffective": {"justSetAssign": true}}]
  }}
}})";

// Built once and reused. Predecessors that have a spec under this key are left out of the new
// planning.
const aps::SpecKey& reduceInventoryFilmKey() {
  static const aps::SpecKey key = [] {
    aps::SpecKey made;
    made.name = "膜系";
    return made;
  }();
  return key;
}

boost::shared_ptr<PostProcessForReduceInventory::Solver> reduceInventorySolverOf(
    const boost::shared_ptr<libkestrel::Module>& module) {
  auto solver = boost::dynamic_pointer_cast<PostProcessForReduceInventory::Solver>(module);
  // A null module passes through as null, which lets setBind fall back to the default; only a
  // module of the wrong type is an error.
  if (module && !solver) throw objweave::ParseErrorException("solver", "should be a module over a planning context");
  return solver;
}

// Begins are compared at the process piece, so a longer setup alone does not count as an earlier
// start. A placement without a process piece is judged by its own begin.
boost::posix_time::ptime reduceInventoryProcessBegin(const aps::OperationSchedule& schedule) {
  const aps::WorkSchedule* process = schedule.getSchedule(aps::ScheduleTypeEnum::processSchedule);
  return process ? process->beginTime() : schedule.beginTime();
}

// The raw dump, then the candidate resource ids (main first), each with ",".
std::string reduceInventoryPlacementText(const aps::OperationSchedule& schedule) {
  std::string text = schedule.dumpAsRaw() + "\nr:";
  if (const boost::shared_ptr<aps::CandidateResources>& candidates = schedule.getCandidateResources()) {
    for (const auto& candidate : candidates->getAllResources()) text += candidate->getKeyStr() + ",";
  }
  return text;
}

// Whether a piece of `operation` stands on the fixed timeline of one of its
// resources: frozen work, which no step moves.
bool reduceInventoryFrozen(const aps::Operation& operation) {
  const boost::shared_ptr<aps::OperationSchedule>& schedule = operation.getSchedule();
  if (!schedule) return false;
  for (const aps::Resource* resource : schedule->getAssignedResources()) {
    for (const boost::shared_ptr<aps::Schedule>& fixed : resource->getFixedSchedules()) {
      if (fixed && fixed->getOperation() == &operation) return true;
    }
  }
  return false;
}

// A split piece the helper has chosen a placement for but not yet made part
// of its operation.
bool reduceInventoryPending(const aps::Operation& operation) {
  if (operation.getType() != aps::Operation::SUB_OPERATION) return false;
  const boost::shared_ptr<aps::Operation> parent = operation.getParentOperationPtr();
  if (!parent) return false;
  // A piece already in its parent's list counts there, and making it effective again would be a
  // second time; only one missing from the list is pending.
  for (const boost::shared_ptr<aps::Operation>& piece : parent->getSplittedOperations()) {
    if (piece.get() == &operation) return false;
  }
  return true;
}

}  // namespace

PostProcessForReduceInventory::PostProcessForReduceInventory() = default;
PostProcessForReduceInventory::~PostProcessForReduceInventory() = default;

void PostProcessForReduceInventory::setBind(objweave::Binder* binder, bool decoding) {
  binder->bind("tags", tags, static_cast<const std::vector<std::string>*>(nullptr));
  boost::shared_ptr<libkestrel::Module> module;
  {
    // The backup is held just for this block, so the module register serves the binding of the
    // solver and not what is bound afterwards.
    boost::shared_ptr<objweave::BinderImpBase::Backup> scope;
    if (binder->getBinderImp()) {
      scope = binder->getBinderImp()->regClassRegisterWithAutoRollBack(
          &aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::MODULE));
    }
    // Starting from the current solver lets encoding write it out; on decoding the bound module is
    // checked for its type before it replaces solver_.
    module = solver_;
    const boost::shared_ptr<libkestrel::Module> absent;
    binder->bindDynamicTypeImp("solver", module, absent);
  }
  if (!decoding) return;
  solver_ = reduceInventorySolverOf(module);
  if (!solver_) {
    solver_ = reduceInventorySolverOf(aps::RegistersManager::createObj<boost::shared_ptr<libkestrel::Module>>(
        aps::RegistersKey::MODULE, kReduceInventoryDefaultSolver));
  }
}

std::vector<boost::shared_ptr<aps::Operation>> PostProcessForReduceInventory::getPrevOperations(
    const aps::Operation* operation) const {
  std::vector<boost::shared_ptr<aps::Operation>> prevs;
  const boost::shared_ptr<std::vector<aps::Operation*>>& listed = operation->getPrev4Routing();
  if (!listed) return prevs;
  for (aps::Operation* prev : *listed) {
    if (!prev->getSpec(reduceInventoryFilmKey()) && !reduceInventoryFrozen(*prev)) {
      prevs.push_back(prev->shared_from_this());
    }
  }
  return prevs;
}

kernel::ProcessStatus PostProcessForReduceInventory::process(const Parameter& parameter) {
  aps::Operation& placed = *parameter.splitted;
  bool tagged = false;
  // With an empty tag list nothing matches and each placement passes untouched.
  for (const std::string& tag : tags) tagged = tagged || placed.hasTag(tag);
  if (!tagged) return kernel::Accepted;
  const kernel::CommittedAhead::Run run(ahead_);
  // The predecessors are placed again against this placement: it stands on
  // the plan meanwhile, and a piece counts in its operation, linked to the
  // predecessors' pieces, so that the backward solver finds it placed.
  if (!ahead_.commit(placed)) return kernel::Rejected;
  // Null for a whole operation or a piece already counted, so only a pending piece is made
  // effective for the time of the replanning.
  const kernel::ToolsForEffectiveOneTime effective(reduceInventoryPending(placed) ? &placed : nullptr);
  for (const boost::shared_ptr<aps::Operation>& prev : getPrevOperations(&placed)) replan(prev);
  return kernel::Accepted;
}

void PostProcessForReduceInventory::rollback() {
  PostProcessForSchedule::rollback();
  ahead_.takeBack();
}

void PostProcessForReduceInventory::makeEffective() {
  ahead_.forget();
  PostProcessForSchedule::makeEffective();
}

void PostProcessForReduceInventory::replan(const boost::shared_ptr<aps::Operation>& prev) const {
  // This pointer keeps the old placement alive while the solver gives the operation a new one, so
  // it can be put back below.
  const boost::shared_ptr<aps::OperationSchedule> original = prev->getSchedule();
  // Only placed work can move.
  if (!original || original->getAssignedResources().empty()) return;
  aps::ApsContext context;
  // Taking it off must not give the neighbours back the switch pieces it
  // once replaced: they were computed without this placement.
  original->setCarriedCleanup(nullptr);
  original->setCarriedSetup(nullptr);
  prev->setOrignalSchedule(original);
  original->setUnAssigned(true);
  context.addBacklogOperation(prev);
  solver_->processSpec(&context);

  const boost::shared_ptr<aps::OperationSchedule> now = prev->getSchedule();
  const bool placedAgain = now && !now->getAssignedResources().empty();
  // A new begin equal to or later than the old one is kept. With an old process begin of 10:00, a
  // result at 12:00 or 10:00 stays, while 09:00 is undone, as is a failure to place.
  if (placedAgain && !(reduceInventoryProcessBegin(*now) < reduceInventoryProcessBegin(*original))) return;
  if (placedAgain) {
    LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), "operation:" << prev->getId()
                                                              << " \ncur:" << reduceInventoryPlacementText(*now)
                                                              << "\nprev:" << reduceInventoryPlacementText(*original));
  } else {
    LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), "operation:" << prev->getId() << " reassign failed");
    LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), "\nprev:" << reduceInventoryPlacementText(*original));
  }
  // The new placement leaves the plan and the operation before the old one is assigned again,
  // otherwise both would claim time for the same work.
  if (now && !now->getAssignedResources().empty()) now->setUnAssigned(true);
  prev->setSchedule(nullptr);
  original->setAssigned();
}

}  // namespace algorithm
