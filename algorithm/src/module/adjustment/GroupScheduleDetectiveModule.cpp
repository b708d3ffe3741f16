// The group schedule detection module: what it reads of the first plan and
// the three passes that plan again. The detection of the runs and the
// rebuilt backlog are in GroupScheduleDetection.cpp.
#include "algorithm/module/GroupScheduleDetectiveModule.h"

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include <algorithm>
#include <boost/make_shared.hpp>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "algorithm/module/PreProcess4CombinationProduction.h"
#include "algorithm/strategy/DumoRouteSearch.h"
#include "kernel/kernel/CombinationInfo.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CombinationOperation.h"
#include "kernel/obj/InputDuration.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/ScheduleTypeEnum.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/WorkSchedule.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "kernel/strategy/OperationAssignStrategy.h"
#include "libkestrel/time/TimeFormat.h"
#include "module/plan/DumpFolderSuffix.h"
#include "module/plan/PlanBeforeRegrouping.h"
#include "objweave/ParseErrorException.h"
#include "objweave/objweave.h"

namespace algorithm {

namespace {

// Each of the three texts names one module or strategy by its key, with its settings as the value.
// setBind builds an object from the first on every call and from the second only when no solver is
// bound. The coating pass builds its placing strategy from the third.
const char* const kGroupPreProcess =
    R"({ "preProcess4CombinationProduction":{"combinationOperationsFileName":"groupOperations.json"}})";
const char* const kGroupDefaultSolver = R"({ "solver4Rule":{}})";
const char* const kGroupCoatingPlacing = R"({ "last":{}})";

using GroupOperationPtr = boost::shared_ptr<aps::Operation>;
using GroupOperationList = std::list<GroupOperationPtr>;

// Null passes through as null, so setBind can tell a solver that is absent from one of the wrong
// class. Only a module that exists but is not a Solver throws, with the field name in the
// exception.
boost::shared_ptr<GroupScheduleDetectiveModule::Solver> groupSolverOf(
    const boost::shared_ptr<libkestrel::Module>& module, const std::string& name) {
  auto solver = boost::dynamic_pointer_cast<GroupScheduleDetectiveModule::Solver>(module);
  if (module && !solver) throw objweave::ClassMissRegException(name);
  return solver;
}

// Locked work is treated apart in two places: setLastScheduledInfo makes no record from a locked
// piece, and processGroup leaves a locked coating operation in the ordinary backlog instead of
// moving it to the coating pass.
bool groupLocked(const aps::Operation& operation) {
  return operation.getStatus() == aps::Operation::StatusEnum::locked;
}

// A record of where `piece` is placed: its process piece and main resource.
boost::shared_ptr<aps::IOperation::LastScheduleInfo> groupPlacementRecord(const aps::OperationSchedule& schedule) {
  // A missing process piece leaves the two times as the record was created, and a missing resource
  // leaves resourceIds without an entry. The record is returned either way, never null.
  auto record = boost::make_shared<aps::IOperation::LastScheduleInfo>();
  if (const aps::WorkSchedule* process = schedule.getSchedule(aps::ScheduleTypeEnum::processSchedule)) {
    record->processStart = process->beginTime();
    record->processEnd = process->endTime();
  }
  // The order of the tests matters: the main resource is asked for only once candidate resources
  // are known to exist, and its id is read only after both pointers have been checked.
  if (schedule.getCandidateResources() && schedule.mainResource() && schedule.mainResource()->resource()) {
    record->resourceIds.insert(schedule.mainResource()->resource()->resourceId);
  }
  return record;
}

// Drops the carried cleanup and setup from the direct pieces of one operation only. Pieces of
// pieces are not reached, which is why clearCarried calls this a second time for each piece.
void groupForgetCarried(const aps::Operation& operation) {
  for (const GroupOperationPtr& piece : operation.getSplittedOperations()) {
    if (const boost::shared_ptr<aps::OperationSchedule>& schedule = piece->getSchedule()) {
      schedule->setCarriedCleanup(boost::shared_ptr<aps::Schedule>());
      schedule->setCarriedSetup(boost::shared_ptr<aps::Schedule>());
    }
  }
}

// What the coating pass borrows from the scheduling parameter, given back
// when the scope ends.
class CoatingPassStrategies {
 public:
  // Copying the shared pointers keeps the configured strategies alive while the parameter points
  // to others. The object must therefore be built before the first strategy is replaced.
  explicit CoatingPassStrategies(aps::SchedulingParameter& parameter)
      : parameter_(parameter),
        order_(parameter.sortStrategyForOperation),
        placing_(parameter.assignStrategyForOperation) {}
  // Runs when the solver throws as well, so the coating strategies never stay behind in the
  // parameter.
  ~CoatingPassStrategies() {
    parameter_.sortStrategyForOperation = order_;
    parameter_.assignStrategyForOperation = placing_;
  }
  CoatingPassStrategies(const CoatingPassStrategies&) = delete;
  CoatingPassStrategies& operator=(const CoatingPassStrategies&) = delete;

 private:
  // Held by reference, so the scheduling parameter has to outlive this object.
  aps::SchedulingParameter& parameter_;
  const boost::shared_ptr<aps::DefaultOperationSelectStrategy> order_;
  const boost::shared_ptr<aps::OperationAssignStrategy> placing_;
};

// The routing predecessors of `op` depth first, then `op` and its placed
// pieces. A predecessor already on the path closes a loop (combinations
// linked both ways) and is not walked again.
void groupDumpPrevs(const aps::Operation* op, std::stringstream& out, std::set<const aps::Operation*>& path) {
  // The set holds the operations on the current path, not all those visited. If A follows B and C,
  // and both follow D, the output is D, B, D, C, A: D is written once for each way that leads to
  // it.
  if (!path.insert(op).second) return;
  if (const boost::shared_ptr<std::vector<aps::Operation*>>& prevs = op->getPrev4Routing()) {
    for (const aps::Operation* prev : *prevs) groupDumpPrevs(prev, out, path);
  }
  path.erase(op);
  out << " op:" << op->getId() << ",";
  for (const GroupOperationPtr& piece : op->getSplittedOperations()) {
    const boost::shared_ptr<aps::OperationSchedule>& schedule = piece->getSchedule();
    // The main resource is dereferenced below, so a piece without a schedule or without assigned
    // resources is left out.
    if (!schedule || schedule->getAssignedResources().empty()) continue;
    out << "r:" << schedule->mainResource()->resource()->resourceId << " t:["
        << libkestrel::time2str(schedule->beginTime()) << "," << libkestrel::time2str(schedule->endTime()) << "]"
        << " c:" << piece->getCode() << ","
        << " i:" << piece->getAssignedIndex() << "\n";
  }
}

}  // namespace

GroupScheduleDetectiveModule::GroupScheduleDetectiveModule() = default;
GroupScheduleDetectiveModule::~GroupScheduleDetectiveModule() = default;

// Reads or writes the settings and makes sure a solver is there afterwards. The preprocessing
// module is created anew on each call and does not depend on the binder. The duration limit is
// checked only when decoding, since only then can a new value come in.
void GroupScheduleDetectiveModule::setBind(objweave::Binder* binder, bool decoding) {
  preProcess_ = aps::RegistersManager::createObj<boost::shared_ptr<PreProcess4CombinationProduction>>(
      aps::RegistersKey::MODULE, kGroupPreProcess);
  binder->bind("maxGroupDur", maxGroupDur_);
  if (decoding) aps::refuseNegativeDuration("maxGroupDur", maxGroupDur_);
  boost::shared_ptr<libkestrel::Module> module = solver_;
  {
    // Declared outside the condition so that it lives until "solver" has been bound. The module
    // register is added for that one field and given up at the end of the block.
    boost::shared_ptr<objweave::BinderImpBase::Backup> scope;
    if (binder->getBinderImp()) {
      scope = binder->getBinderImp()->regClassRegisterWithAutoRollBack(
          &aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::MODULE));
    }
    const boost::shared_ptr<libkestrel::Module> current = module;
    binder->bindDynamicTypeImp("solver", module, current);
  }
  // Checked after the binding because the field is bound as a general module. With a null result
  // the default solver is created below.
  solver_ = groupSolverOf(module, "solver");
  if (!solver_) {
    solver_ =
        aps::RegistersManager::createObj<boost::shared_ptr<Solver>>(aps::RegistersKey::MODULE, kGroupDefaultSolver);
  }
}

// The order of the steps counts: the placements of the first plan have to be recorded before
// processGroup takes that plan down.
void GroupScheduleDetectiveModule::processSpec(aps::ApsContext* context) {
  // The runs sought are made of placed operations: a combination is not
  // dropped for a member the first plan placed wholly.
  preProcess_->loadCombinationOperations(context, true);
  clearCarried(context);
  setLastScheduledInfo(context);
  processGroup(context);
}

// Covers the pieces of each operation, the pieces of those pieces, and the pieces of the
// combinations, which are reached through their own records.
void GroupScheduleDetectiveModule::clearCarried(aps::ApsContext* context) const {
  for (const GroupOperationPtr& operation : context->operations) {
    groupForgetCarried(*operation);
    // A split piece listed on its own: its pieces are listed after it.
    for (const GroupOperationPtr& piece : operation->getSplittedOperations()) groupForgetCarried(*piece);
  }
  for (const boost::shared_ptr<kernel::CombinationInfo>& record : context->combinationInfos) {
    groupForgetCarried(*record->combinationOperation);
  }
}

// Remembers where the first plan put the work. The record is set on the parent of a piece, once
// for each unlocked piece with a schedule, in list order. A combination gets its record from its
// first piece alone.
void GroupScheduleDetectiveModule::setLastScheduledInfo(aps::ApsContext* context) const {
  for (const GroupOperationPtr& operation : context->operations) {
    // Sub-operations are passed over here; pieces are reached through the operation they were
    // split from.
    if (operation->getType() == aps::Operation::SUB_OPERATION) continue;
    for (const GroupOperationPtr& piece : operation->getSplittedOperations()) {
      const boost::shared_ptr<aps::OperationSchedule>& schedule = piece->getSchedule();
      if (!schedule || groupLocked(*piece)) continue;
      piece->getParentOperationPtr()->setLastScheduledInfo(groupPlacementRecord(*schedule));
    }
  }
  for (const boost::shared_ptr<kernel::CombinationInfo>& record : context->combinationInfos) {
    kernel::CombinationOperation& combination = *record->combinationOperation;
    if (combination.getSplittedOperations().empty()) continue;
    const boost::shared_ptr<aps::OperationSchedule>& schedule =
        combination.getSplittedOperations().front()->getSchedule();
    if (schedule) combination.setLastScheduledInfo(groupPlacementRecord(*schedule));
  }
}

// Clears the time blocks of each resource that has a current solution and makes the resource
// finite again. It has to run before the first solver pass, which would otherwise meet the blocks
// of the old plan.
void GroupScheduleDetectiveModule::resetResource(aps::ApsContext* context) const {
  for (const boost::shared_ptr<aps::Resource>& resource : context->resources) {
    resource->setIsInfinity(false);
    if (const boost::shared_ptr<aps::Solution>& plan = resource->getCurentSolution()) plan->resetTimeBlocks();
  }
}

// Rebuilds the backlog around the runs found and solves three times: without the coating
// operations, with them alone, and once more with the first backlog. The context's backlog is
// swapped before each pass because the solver takes its work from there. At the end the result is
// measured against the plan found at the start.
void GroupScheduleDetectiveModule::processGroup(aps::ApsContext* context) const {
  log4cplus::Logger logger = log4cplus::Logger::getRoot();
  if (!context->schedulingParameter) {
    throw std::runtime_error(
        "groupScheduleDetectiveModule: the context has no scheduling parameter: run \"confLoader\" first");
  }
  // The plan found is the candidate: taking it down must not end with less
  // of it placed.
  const PlanBeforeRegrouping before(*context);
  const CombinationIndex index = getCombinations(context);
  std::vector<Combination> realised = transformToCombinationOperations(transformNeedOperations(context), index);
  preProcess_->setCombinations(realised);
  preProcess_->processPrevOrNextRouting(context);
  // Only the combinations routing took (all members pending) are planned:
  // the others have no record, so nothing would report their placements.
  const std::set<const aps::Operation*> entered = [context] {
    // Filled after processPrevOrNextRouting, so it shows the backlog as routing left it. The
    // pointers serve for lookup only and own nothing.
    std::set<const aps::Operation*> listed;
    for (const GroupOperationPtr& operation : context->backlogOperations) listed.insert(operation.get());
    return listed;
  }();
  realised.erase(
      std::remove_if(realised.begin(), realised.end(),
                     [&entered](const Combination& combination) { return !entered.count(combination.get()); }),
      realised.end());

  // A copy, because the context's list is replaced several times below.
  const GroupOperationList oldBacklog = context->backlogOperations;
  GroupOperationList backlog = toBacklogs(context, realised, oldBacklog);
  resetResource(context);

  GroupOperationList coating;
  // Moves the unlocked coating operations to their own list and keeps their relative order. erase
  // returns the following element, so the iterator advances by hand only when nothing was taken
  // out.
  for (auto it = backlog.begin(); it != backlog.end();) {
    if (DumoRouteSearch::isDumo(**it) && !groupLocked(**it)) {
      coating.push_back(*it);
      it = backlog.erase(it);
    } else {
      ++it;
    }
  }
  context->backlogOperations = backlog;
  LOG4CPLUS_INFO(logger, "old backlog size: " << oldBacklog.size() << ", backlog size: " << backlog.size()
                                              << " dumo size:" << coating.size());
  // The passes share this prefix and differ in the last folder. Each suffix object lives in its
  // own block and is gone before the next one is made.
  const std::string solverFolder = "/" + solver_->getModuleName();
  {
    const DumpFolderSuffix folder(*context, solverFolder + "/without_dumo/");
    solver_->process(context);
  }

  // Coating operations by priority, then by the earliest end of a placed
  // predecessor of what is left of them; one without such a predecessor
  // comes after those with one.
  std::map<aps::Operation*, boost::posix_time::ptime> keys;
  // Stands in for a missing end time and lies behind any realistic one. Within a priority the
  // order is thus: operations with a placed predecessor, those with this date, then those without
  // a key.
  const boost::posix_time::ptime noPredecessor(boost::gregorian::date(9999, 9, 9));
  for (const GroupOperationPtr& operation : coating) {
    // The largest double asks for all that is left in one piece. With nothing returned the
    // operation gets no key.
    const GroupOperationPtr rest = operation->split(std::numeric_limits<double>::max());
    if (!rest) continue;
    boost::posix_time::ptime key;
    if (const boost::shared_ptr<std::vector<aps::Operation*>>& prevs = rest->getPrev4Routing()) {
      for (const aps::Operation* prev : *prevs) {
        const boost::shared_ptr<aps::OperationSchedule>& placed = prev->getSchedule();
        const aps::WorkSchedule* process =
            placed ? placed->getSchedule(aps::ScheduleTypeEnum::processSchedule) : nullptr;
        if (!process || placed->getAssignedResources().empty()) continue;
        // Keeps the earliest end: with predecessors ending at 14:00 and 09:30 the key becomes
        // 09:30. The first test is needed because a new key is not-a-date-time and cannot serve as
        // a minimum.
        if (key.is_not_a_date_time() || process->endTime() < key) key = process->endTime();
      }
    }
    if (key.is_not_a_date_time()) key = noPredecessor;
    // An operation listed twice keeps the smaller of its two keys.
    auto found = keys.find(operation.get());
    if (found == keys.end()) {
      keys.emplace(operation.get(), key);
    } else if (found->second < key) {
      found->second = key;
    }
  }
  // An operation without a key sorts last among its priority, as if its key
  // were not-a-date-time, and is listed so when it met one of its priority.
  const auto earlier = [&keys](const GroupOperationPtr& a, const GroupOperationPtr& b) {
    // The lower priority number goes first whatever the keys: priority 1 without a key comes
    // before priority 2 with one.
    if (a->getPriority() != b->getPriority()) return a->getPriority() < b->getPriority();
    const auto first = keys.find(a.get());
    const auto second = keys.find(b.get());
    // Tested before the keys are compared, since the end iterator must not be dereferenced. Two
    // operations without a key count as equal, and the list sort, being stable, leaves them in
    // their order.
    if (second == keys.end()) return first != keys.end();
    return first != keys.end() && first->second < second->second;
  };
  coating.sort(earlier);
  std::map<int, std::size_t> ofPriority;
  for (const GroupOperationPtr& operation : coating) ++ofPriority[operation->getPriority()];
  std::stringstream sorted;
  sorted << "f:" << coating.size() << " ";
  for (const GroupOperationPtr& operation : coating) {
    const auto found = keys.find(operation.get());
    // Leaves out of the log an operation that has no key and is alone in its priority, where the
    // count is 1.
    if (found == keys.end() && ofPriority[operation->getPriority()] < 2) continue;
    const boost::posix_time::ptime key = found == keys.end() ? boost::posix_time::ptime() : found->second;
    sorted << "op:" << operation->getId() << " p:" << operation->getPriority() << "_" << libkestrel::time2str(key)
           << "\n";
  }
  LOG4CPLUS_INFO(logger, sorted.str());

  aps::SchedulingParameter& parameter = *context->schedulingParameter;
  {
    // Has to come before the two assignments below, as it saves what they replace. The final pass,
    // outside this block, runs with the configured strategies again.
    const CoatingPassStrategies borrowed(parameter);
    auto order = boost::make_shared<aps::DefaultOperationSelectStrategy>();
    order->init(parameter.scheduleDirection);
    auto placing = aps::RegistersManager::createObj<boost::shared_ptr<aps::OperationAssignStrategy>>(
        aps::RegistersKey::ASSIGN_STRATEGY, kGroupCoatingPlacing);
    placing->init(parameter.scheduleDirection);
    parameter.sortStrategyForOperation = order;
    parameter.assignStrategyForOperation = placing;
    context->backlogOperations = coating;
    LOG4CPLUS_INFO(logger, "old backlog size: " << oldBacklog.size() << ", backlog size: " << backlog.size());
    const DumpFolderSuffix folder(*context, solverFolder + "/dumo/");
    solver_->process(context);
  }

  // Written between the second and the final pass, so it shows the placements as the coating pass
  // left them.
  std::stringstream infos;
  infos << "dumo infos:";
  for (const GroupOperationPtr& operation : coating) {
    infos << "镀膜\n";
    dumpPrevs(operation.get(), infos);
    infos << "\n";
  }
  LOG4CPLUS_INFO(logger, infos.str());

  context->backlogOperations = backlog;
  LOG4CPLUS_INFO(logger, "old backlog size: " << oldBacklog.size() << ", backlog size: " << backlog.size());
  {
    const DumpFolderSuffix folder(*context, solverFolder + "/final/");
    solver_->process(context);
  }
  // The coating operations are work of the run as much as the others: the
  // backlog left for the later steps and the key figures holds them too.
  context->backlogOperations.insert(context->backlogOperations.end(), coating.begin(), coating.end());

  // An empty text means that nothing was lost and the new plan stands. Otherwise the text goes
  // into the warning and the earlier plan is restored.
  const std::string lost = before.shortfall(*context);
  if (lost.empty()) return;
  LOG4CPLUS_WARN(logger, "groupScheduleDetectiveModule: the re-plan places less than the plan it took down ("
                             << lost << "), that plan is put back");
  before.restore(*context);
}

// Starts with an empty path, so each call walks the predecessors afresh.
void GroupScheduleDetectiveModule::dumpPrevs(const aps::Operation* op, std::stringstream& out) const {
  std::set<const aps::Operation*> path;
  groupDumpPrevs(op, out, path);
}

}  // namespace algorithm
