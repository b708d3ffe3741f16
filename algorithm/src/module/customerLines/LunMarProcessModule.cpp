/*
 * Plans a glass line around its coating step: coating is placed first, then the work after it,
 * then the work before it, and the result is refined by re-placing it from its own last records.
 * `processSpec` drives these passes in a fixed order, and each relies on what the previous one
 * left on the plan. The passes run on clones but work on the same operations, so they communicate
 * through statuses and last records. `setBind` must have run beforehand, as it supplies the
 * solvers.
 */
#include "algorithm/module/LunMarProcessModule.h"

#include <unordered_map>
#include <unordered_set>

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/make_shared.hpp>

#include "algorithm/counters/InventoryBoundaries.h"
#include "algorithm/module/ReduceInventoryModule.h"
#include "algorithm/strategy/OperationAssignStrategy4FreeTime.h"
#include "algorithm/strategy/OperationAssignStrategy4LastAssignable.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/manager/CounterManager.h"
#include "kernel/obj/DumoRouting.h"
#include "kernel/obj/Operation.h"
#include "module/customerLines/LunMarPasses.h"
#include "module/plan/ConfLoaderRan.h"
#include "objweave/objweave.h"

namespace lunmar {

// Differs from the split solver's text in one setting, the repeated sorting of operations. It
// serves the coating pass, the re-placements by last position and the final inventory run.
const char* const LunMarProcessModule::kSolver = R"({
  "solver4Rule":{
    "alwaysReSortOperations":true,
    "assignHelper":{"withSplit": { "preProcess": { "forcingSSEE": {} }}}
  }})";

const char* const LunMarProcessModule::kSplitSolver = R"({
  "solver4Rule":{
    "assignHelper":{"withSplit": { "preProcess": { "forcingSSEE": {} }}}
  }})";

namespace {

// Priority decides first; `dumoInventoryBalance` comes after it.
const char* const kCoatingOrder = R"([{"priorityForOperation":{}},{"dumoInventoryBalance":{}}])";

// Binds one solver under `key`, with the module register opened for the duration of the call so
// that the configuration can name a registered module. `scope` must live until the binding is
// done, because its end rolls the register back.
void bindSolver(objweave::Binder* binder, const char* key, boost::shared_ptr<LunMarProcessModule::Solver>& solver) {
  boost::shared_ptr<objweave::BinderImpBase::Backup> scope;
  if (binder->getBinderImp()) {
    scope = binder->getBinderImp()->regClassRegisterWithAutoRollBack(
        &aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::MODULE));
  }
  // A copy, because `solver` is both the target and the source of the default: the earlier solver
  // stays alive while the reference is being written.
  const boost::shared_ptr<LunMarProcessModule::Solver> kept = solver;
  binder->bindDynamicTypeImp(key, solver, kept);
}

boost::shared_ptr<LunMarProcessModule::Solver> makeSolver(const char* text) {
  return aps::RegistersManager::createObj<boost::shared_ptr<LunMarProcessModule::Solver>>(aps::RegistersKey::MODULE,
                                                                                          text);
}

}  // namespace

LunMarProcessModule::LunMarProcessModule() = default;
LunMarProcessModule::~LunMarProcessModule() = default;

// A solver still empty after binding gets the built-in one. With a configuration naming just
// "solver", that one is used, while the reverse-adjust solver comes from the inventory module's
// default text. The split solver is not bound at all, so configuration cannot replace it.
void LunMarProcessModule::setBind(objweave::Binder* binder, bool decoding) {
  // A comparator of the infinite phase that no register holds fails here,
  // under the module's key path, before any pass has placed anything.
  if (decoding) objweave::bindUnderNode("infinityOrder", [] { operationOrder(kInfinityOrder); });
  bindSolver(binder, "solver", solver_);
  if (!solver_) solver_ = makeSolver(kSolver);
  splitSolver_ = makeSolver(kSplitSolver);
  bindSolver(binder, "reverseAdjustSolver", reverseAdjustSolver_);
  if (!reverseAdjustSolver_) reverseAdjustSolver_ = makeSolver(algorithm::ReduceInventoryModule::kReverseAdjustSolver);
}

void LunMarProcessModule::processSpec(aps::ApsContext* context) {
  // Every pass places on clones, and a clone copies the parameter: refused
  // before the counters go.
  algorithm::requireConfLoaderRan(*context, "LunMarProcessModule", "plan with");
  const PlannedForwards forwards(*context->schedulingParameter);
  // A copy of the list, so all later passes work on the backlog as it was at the start.
  const OperationList backlog = context->backlogOperations;
  const OperationList coating = getDumoOperations(backlog);
  const OperationMap byId = toMap(backlog);
  // The returned counters are kept because the choice between the inventory pass and a second
  // round of re-placement depends on them much later.
  const std::vector<boost::shared_ptr<kernel::ICounter>> counters =
      kernel::CounterManager::instance().resetCounters({}, context);
  processDuMo(coating, byId, context);
  // Must follow the coating pass, and searches all the context's operations, so coating outside
  // the backlog with nothing left to place also counts as a starting point for its followers.
  const OperationList placedCoating = getDumoAssignedOperations(context->operations);
  std::vector<aps::Operation*> reached = processOperationsAfterDumo(placedCoating, byId, context);
  // The followers and every coating operation, in context order; what the
  // context does not list follows in the order reached.
  std::unordered_set<const aps::Operation*> inX(reached.begin(), reached.end());
  for (const boost::shared_ptr<aps::Operation>& operation : coating) {
    if (inX.insert(operation.get()).second) reached.push_back(operation.get());
  }
  // Example: with C and D reached and A and C as coating, `reached` becomes C, D, A. If the
  // context lists A before D and does not list C, `around` is A, D, C. `ordered` keeps an
  // operation from entering twice.
  std::vector<aps::Operation*> around;
  std::unordered_set<const aps::Operation*> ordered;
  for (const boost::shared_ptr<aps::Operation>& operation : context->operations) {
    if (inX.count(operation.get()) && ordered.insert(operation.get()).second) around.push_back(operation.get());
  }
  for (aps::Operation* operation : reached) {
    if (ordered.insert(operation).second) around.push_back(operation);
  }
  processOperationsBeforeAssigned(around, byId, context);

  // One round of re-placement: coating first, then its followers, which have to fit the new
  // coating times. Statuses are reset before each half so that the backlog is pending again,
  // whatever the pass before has set.
  const auto replaceSeries = [&] {
    refreshLashScheduleInfo(context->operations);
    resetStatus(backlog);
    adjustOperations(coating, context, "/autoAdjust/dumo/");
    resetStatus(backlog);
    adjustOperationsAfterDumo(placedCoating, byId, context);
  };
  replaceSeries();
  if (isInventoryMode(counters)) {
    if (context->schedulingParameter->sortStrategyForOperation) {
      context->schedulingParameter->sortStrategyForOperation->groupTag = "镀膜前工序";
    }
    inventoryProcess(context, coating);
  } else {
    // Without inventory limits a second round runs, starting from the records that the first one
    // produced.
    replaceSeries();
  }
  // Everything is made pending again, so the last pass is offered the entire backlog and not a
  // list of leftovers.
  resetStatus(backlog);
  processLeftOperations(backlog, context);
}

OperationList LunMarProcessModule::getDumoOperations(const OperationList& operations) const {
  OperationList coating;
  for (const boost::shared_ptr<aps::Operation>& operation : operations) {
    if (operation && aps::isDumo(operation.get())) coating.push_back(operation);
  }
  return coating;
}

// Accepts an operation only when nothing is left to place: of a quantity of 100, 100 placed counts
// and 80 placed does not. Sub-operations are passed over.
OperationList LunMarProcessModule::getDumoAssignedOperations(const OperationList& operations) const {
  OperationList placed;
  for (const boost::shared_ptr<aps::Operation>& operation : operations) {
    if (operation && operation->getType() != aps::Operation::SUB_OPERATION && operation->getLeftQuantity() <= 0.0 &&
        aps::isDumo(operation.get())) {
      placed.push_back(operation);
    }
  }
  return placed;
}

// Null entries are skipped, and of two operations with the same id the later one stays.
OperationMap LunMarProcessModule::toMap(const OperationList& operations) const {
  OperationMap byId;
  for (const boost::shared_ptr<aps::Operation>& operation : operations) {
    if (operation) byId[operation->getId()] = operation;
  }
  return byId;
}

// "complete" means pending to the solver here, so this reopens the operations for planning and
// does not mark them as done.
void LunMarProcessModule::resetStatus(const OperationList& operations) const {
  for (const boost::shared_ptr<aps::Operation>& operation : operations) {
    if (operation) operation->setStatus(aps::Operation::StatusEnum::complete);
  }
}

// One matching counter decides. A null entry is harmless, since `dynamic_cast` of a null pointer
// gives null.
bool LunMarProcessModule::isInventoryMode(const std::vector<boost::shared_ptr<kernel::ICounter>>& counters) const {
  for (const boost::shared_ptr<kernel::ICounter>& counter : counters) {
    if (dynamic_cast<const algorithm::InventoryBoundaries*>(counter.get())) return true;
  }
  return false;
}

// Uses free time for whatever is still open. The order of operations is not replaced, so the one
// from the context's parameter applies.
void LunMarProcessModule::processLeftOperations(const OperationList& operations, aps::ApsContext* context) const {
  const boost::shared_ptr<aps::ApsContext> clone = passClone(*context, "/left/");
  aps::SchedulingParameter& parameter = *clone->schedulingParameter;
  parameter.assignStrategyForOperation = boost::make_shared<algorithm::OperationAssignStrategy4FreeTime>();
  parameter.setDirection(directionOf(parameter));
  runPass(*splitSolver_, *clone, operations);
}

// Plans coating ahead of the work that feeds it. Its direct predecessors in the backlog are marked
// as placed, since otherwise coating would wait for steps that have no times yet; the pass for the
// preceding work makes those it picks up pending again.
void LunMarProcessModule::processDuMo(const OperationList& coating, const OperationMap& backlog,
                                      aps::ApsContext* context) const {
  for (const boost::shared_ptr<aps::Operation>& operation : coating) {
    const boost::shared_ptr<std::vector<aps::Operation*>>& predecessors = operation->getPrev4Routing();
    if (!predecessors) continue;
    for (aps::Operation* predecessor : *predecessors) {
      if (inMap(backlog, predecessor)) predecessor->setStatus(aps::Operation::StatusEnum::feedback);
    }
  }
  const boost::shared_ptr<aps::ApsContext> clone = passClone(*context, "/dumo/");
  aps::SchedulingParameter& parameter = *clone->schedulingParameter;
  const aps::DirectionEnum::Type direction = directionOf(parameter);
  const boost::shared_ptr<aps::DefaultOperationSelectStrategy> selection = selectionBy(kCoatingOrder);
  selection->init(boost::make_shared<aps::DirectionEnum::Type>(direction));
  parameter.sortStrategyForOperation = selection;
  parameter.assignStrategyForOperation = boost::make_shared<algorithm::OperationAssignStrategy4LastAssignable>();
  parameter.setDirection(direction);
  runPass(*solver_, *clone, coating);
}

// Collects open backlog work behind the placed coating, plus every paired backlog operation
// wherever it lies in the routing and whatever quantity it has left. The list is returned so that
// the next pass can walk backwards from it.
std::vector<aps::Operation*> LunMarProcessModule::processOperationsAfterDumo(const OperationList& placedCoating,
                                                                             const OperationMap& backlog,
                                                                             aps::ApsContext* context) const {
  // Each follower once, in order of first reach: a repeat would only be
  // refused by the solver.
  OperationList followers;
  std::unordered_set<const aps::Operation*> held;
  for (const boost::shared_ptr<aps::Operation>& coating : placedCoating) {
    walkRouting(*coating, false, [&](aps::Operation* operation) {
      if (inMap(backlog, operation) && operation->getLeftQuantity() > 0.0 && held.insert(operation).second) {
        followers.push_back(operation->shared_from_this());
      }
    });
  }
  for (const auto& entry : backlog) {
    if (entry.second->hasTag("已配对") && held.insert(entry.second.get()).second) followers.push_back(entry.second);
  }
  std::vector<aps::Operation*> reached;
  // Runs after the collecting is finished, because `held` must be complete before neighbours are
  // judged. For coating C followed by F1 and F2, C counts as placed and F1 as pending, so F2 waits
  // for F1 but F1 does not wait for C.
  for (const boost::shared_ptr<aps::Operation>& follower : followers) {
    reached.push_back(follower.get());
    follower->setStatus(aps::Operation::StatusEnum::complete);
    markNeighbours(*follower, true, held, backlog);
  }
  infinityProcess(followers, context, aps::DirectionEnum::Positive, "/afterDumo/");
  return reached;
}

// Mirror image of the pass for followers: it collects open backlog work upstream of `from` and
// marks the successors outside the group as placed. "Reverse" applies to the infinite run alone;
// the run on real resources goes forwards again.
void LunMarProcessModule::processOperationsBeforeAssigned(const std::vector<aps::Operation*>& from,
                                                          const OperationMap& backlog,
                                                          aps::ApsContext* context) const {
  OperationList predecessors;
  std::unordered_set<const aps::Operation*> held;
  for (const aps::Operation* start : from) {
    walkRouting(*start, true, [&](aps::Operation* operation) {
      if (inMap(backlog, operation) && operation->getLeftQuantity() > 0.0 && held.insert(operation).second) {
        predecessors.push_back(operation->shared_from_this());
      }
    });
  }
  // A latest end far in the future, so that the operations' earlier limits do not bound the
  // mirrored run.
  const boost::posix_time::ptime open(boost::gregorian::date(9999, 1, 1), boost::posix_time::time_duration(1, 1, 1));
  for (const boost::shared_ptr<aps::Operation>& predecessor : predecessors) {
    predecessor->setLatestEnd(open);
    predecessor->setStatus(aps::Operation::StatusEnum::complete);
    markNeighbours(*predecessor, false, held, backlog);
  }
  infinityProcess(predecessors, context, aps::DirectionEnum::Reverse, "/beforeDumo/");
}

}  // namespace lunmar
