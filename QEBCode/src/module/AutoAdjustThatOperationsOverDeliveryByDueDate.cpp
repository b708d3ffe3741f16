/*
 * Moves operations that end too early towards their latest end by placing them again backwards.
 * processSpec clones the context, sets the clone up for reverse planning, collects the candidates
 * and hands them to adjust. Collecting goes through processSubOperation, which must run before an
 * operation is wrapped, because the wrapper copies its end from the last-schedule record written
 * there. Each wrapper also keeps the old children, and adjust needs them both to clear the old
 * placement and to bring it back. Operations are shared with the context, so what is written on
 * them here outlasts the clone.
 */
#include "module/AutoAdjustThatOperationsOverDeliveryByDueDate.h"

#include <algorithm>
#include <iostream>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_set>

#include <boost/make_shared.hpp>
#include <boost/timer/progress_display.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "kernel/kernel/DirectionEnum.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/ScheduleTypeEnum.h"
#include "kernel/obj/WorkSchedule.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "kernel/strategy/OperationAssignStrategy.h"
#include "kernel/strategy/ResourceCompareStrategy.h"
#include "kernel/strategy/ScheduleComparator.h"
#include "kernel/utility/OperationAssignHelperWithSplit.h"
#include "libkestrel/module/OutermostModule.h"
#include "objweave/objweave.h"

namespace aps {

namespace {

using boost::posix_time::ptime;

// The children of `operation` that stand on the plan; the others are passed
// over everywhere.
std::vector<Operation*> placedChildren(const Operation& operation) {
  // The raw pointers are owned by the operation's child list, so the result is fetched anew after
  // a re-placement has changed that list.
  std::vector<Operation*> placed;
  for (const boost::shared_ptr<Operation>& child : operation.getSplittedOperations()) {
    if (child && child->getSchedule()) placed.push_back(child.get());
  }
  return placed;
}

// Whether a child of `operation` is frozen work: a fixed schedule of its main
// resource belongs to it. Frozen work stays where the input put it.
bool holdsFrozenWork(const Operation& operation) {
  for (Operation* child : placedChildren(operation)) {
    const OperationSchedule& schedule = *child->getSchedule();
    // A child without a main resource has no fixed schedules to compare with, so it does not count
    // as frozen.
    if (!schedule.getCandidateResources() || !schedule.mainResource() || !schedule.mainResource()->resource()) continue;
    for (const boost::shared_ptr<Schedule>& fixed : schedule.mainResource()->resource()->getFixedSchedules()) {
      // The match is by object identity, not by id.
      if (fixed && fixed->getOperation() == child) return true;
    }
  }
  return false;
}

// A fresh ptime is not-a-date-time, so the first real time is taken whatever it is; a
// not-a-date-time never replaces a kept value.
void keepLater(ptime& kept, const ptime& t) {
  if (!t.is_not_a_date_time() && (kept.is_not_a_date_time() || t > kept)) kept = t;
}

void keepEarlier(ptime& kept, const ptime& t) {
  if (!t.is_not_a_date_time() && (kept.is_not_a_date_time() || t < kept)) kept = t;
}

// Needs the last-schedule record to exist. The child list is copied, so the old children stay
// alive and known after the operation has been given new ones.
boost::shared_ptr<AutoAdjustThatOperationsOverDeliveryByDueDate::OperationWrapper> wrap(
    Operation* operation, const boost::optional<ptime>& begin) {
  auto wrapper = boost::make_shared<AutoAdjustThatOperationsOverDeliveryByDueDate::OperationWrapper>();
  wrapper->operation = operation->shared_from_this();
  wrapper->endTime = operation->getLastScheduledInfo()->processEnd;
  if (begin) wrapper->beginTime = *begin;
  wrapper->subOperations = operation->getSplittedOperations();
  return wrapper;
}

// Compares ids, whereas the pending set in adjust compares pointers.
bool holds(const AutoAdjustThatOperationsOverDeliveryByDueDate::Wrappers& wrappers, const Operation* operation) {
  return std::any_of(wrappers.begin(), wrappers.end(),
                     [&](const auto& w) { return w->operation->getId() == operation->getId(); });
}

}  // namespace

AutoAdjustThatOperationsOverDeliveryByDueDate::AutoAdjustThatOperationsOverDeliveryByDueDate() = default;
AutoAdjustThatOperationsOverDeliveryByDueDate::~AutoAdjustThatOperationsOverDeliveryByDueDate() = default;

void AutoAdjustThatOperationsOverDeliveryByDueDate::setBind(objweave::Binder* binder, bool) {
  binder->bind("sortStrategyForResource", sortStrategyForResource);
}

// Checks first, then guards the direction, and only then clones and changes anything. The guard's
// destructor also runs when creating a strategy or placing an operation throws.
void AutoAdjustThatOperationsOverDeliveryByDueDate::processSpec(ApsContext* context) {
  if (!context->schedulingParameter || !context->schedulingParameter->sortStrategyForOperation) {
    throw std::runtime_error(getModuleName() +
                             ": the context's scheduling parameter holds no operation selection strategy");
  }
  // The clone shares the selection strategy, and reversing the clone's
  // direction hands the strategy the clone's value: on every exit it gets the
  // context's value back, or a later forward solve would pop successors
  // before their predecessors.
  struct DirectionGivenBack {
    DefaultOperationSelectStrategy& selection;
    const boost::shared_ptr<DirectionEnum::Type> direction;
    ~DirectionGivenBack() { selection.init(direction); }
  } givenBack{*context->schedulingParameter->sortStrategyForOperation,
              context->schedulingParameter->sortStrategyForOperation->direction};
  boost::shared_ptr<ApsContext> clone = context->clone();
  resetSchedulingParameter(*clone->schedulingParameter);
  const Wrappers wrappers = getNewAssignOperations(clone.get());
  adjust(wrappers, *clone->schedulingParameter);
}

void AutoAdjustThatOperationsOverDeliveryByDueDate::resetSchedulingParameter(SchedulingParameter& p) const {
  // A configured comparator is used as the shared object it is; otherwise one with the single
  // strategy "lastScheduled" is made for this run.
  if (sortStrategyForResource) {
    p.sortStrategyForResource = sortStrategyForResource;
  } else {
    auto comparator = boost::make_shared<ResourceComparator>();
    comparator->strategies.push_back(RegistersManager::createObj<boost::shared_ptr<ResourceCompareStrategy>>(
        RegistersKey::RESOURCE_COMPARE, "{ \"lastScheduled\":{}}"));
    p.sortStrategyForResource = comparator;
  }
  p.assignStrategyForOperation = RegistersManager::createObj<boost::shared_ptr<OperationAssignStrategy>>(
      RegistersKey::ASSIGN_STRATEGY, "{ \"EarliestAvailable\":{}}");
  p.setDirection(DirectionEnum::Reverse);
}

// Collects the main resources, latest end and earliest begin over the placed children, then
// overwrites the record. A predecessor shared by several successors comes through here once per
// path, which is harmless to the record because its fields are replaced, not added to.
boost::optional<ptime> AutoAdjustThatOperationsOverDeliveryByDueDate::processSubOperation(Operation* operation) const {
  std::set<std::string> ids;
  ptime end;
  ptime begin;
  const std::vector<Operation*> children = placedChildren(*operation);
  for (Operation* child : children) {
    OperationSchedule& schedule = *child->getSchedule();
    const boost::shared_ptr<CandidateResources>& combination = schedule.getCandidateResources();
    if (combination && schedule.mainResource() && schedule.mainResource()->resource()) {
      // The set keeps a resource once, even when several children run on it.
      ids.insert(schedule.mainResource()->resource()->resourceId);
    }
    // Comes before the times are read here, and before getNewAssignOperations reads the latest end
    // of the process pieces.
    schedule.updateBackwardProperties();
    keepLater(end, schedule.endTime());
    keepEarlier(begin, schedule.beginTime());
  }
  // Without a placed child there is no real end, so the operation's own latest end stands in;
  // begin stays unset and the caller gets none.
  if (children.empty()) end = operation->getLatestEnd();
  if (!operation->getLastScheduledInfo()) {
    operation->setLastScheduledInfo(boost::make_shared<IOperation::LastScheduleInfo>());
  }
  operation->setStatus(Operation::StatusEnum::complete);
  IOperation::LastScheduleInfo& record = *operation->getLastScheduledInfo();
  record.processEnd = end;
  record.resourceIds = ids;
  if (begin.is_not_a_date_time()) return boost::none;
  return begin;
}

// The special values are sorted out before the subtraction, which is meaningful only for two real
// times. The test for a +infinity latest end has to precede the one for a +infinity end, or two
// +infinity values would give false.
bool AutoAdjustThatOperationsOverDeliveryByDueDate::endsBeforeLatestEnd(const ptime& latestEnd, const ptime& end) {
  if (latestEnd.is_not_a_date_time() || end.is_not_a_date_time()) return true;
  if (latestEnd.is_pos_infinity() && end.is_pos_infinity()) return true;
  if (latestEnd.is_neg_infinity() && end.is_neg_infinity()) return true;
  if (latestEnd.is_pos_infinity() || end.is_neg_infinity()) return true;
  if (latestEnd.is_neg_infinity() || end.is_pos_infinity()) return false;
  // Strictly more: a gap of 999 microseconds stays, one of 1000 moves.
  return latestEnd - end > boost::posix_time::microseconds(999);
}

// Walks the backlog, refreshes each operation's record and keeps those with room to move later.
// Predecessors of a kept operation join whatever room they have themselves, so that they can
// follow it.
AutoAdjustThatOperationsOverDeliveryByDueDate::Wrappers
AutoAdjustThatOperationsOverDeliveryByDueDate::getNewAssignOperations(ApsContext* context) const {
  Wrappers wrappers;
  const std::list<boost::shared_ptr<Operation>> backlog = context->backlogOperations;
  for (const boost::shared_ptr<Operation>& operation : backlog) {
    if (!operation || operation->getStatus() == Operation::StatusEnum::locked) continue;
    if (holdsFrozenWork(*operation)) continue;
    const boost::optional<ptime> begin = processSubOperation(operation.get());
    const std::vector<Operation*> children = placedChildren(*operation);
    ptime latestEnd;
    bool bounded = false;
    for (Operation* child : children) {
      const WorkSchedule* process = child->getSchedule()->getSchedule(ScheduleTypeEnum::processSchedule);
      if (!process) continue;
      const ptime bound = process->getLatestEndTime();
      // Takes the latest bound of the children, but a not-a-date-time wins and then stays: 14:00
      // and 16:00 give 16:00, while 14:00 and not-a-date-time give not-a-date-time, which
      // endsBeforeLatestEnd treats as room to move.
      if (!bounded || bound.is_not_a_date_time() || (!latestEnd.is_not_a_date_time() && bound > latestEnd)) {
        latestEnd = bound;
      }
      bounded = true;
    }
    // No child had a process piece, so there is no bound to move towards; the status and record
    // written above remain.
    if (!bounded) continue;
    if (!endsBeforeLatestEnd(latestEnd, operation->getLastScheduledInfo()->processEnd)) continue;
    // The operation may already be in the list as a predecessor of an earlier backlog entry; a
    // second wrapper would have it placed twice.
    if (!holds(wrappers, operation.get())) wrappers.push_back(wrap(operation.get(), begin));
    recursionProcessPre(operation.get(), wrappers);
  }
  // The list sort is stable, so operations with equal ends keep the order in which they were
  // found.
  wrappers.sort([](const auto& a, const auto& b) { return a->endTime > b->endTime; });
  return wrappers;
}

// Follows the routing links to their start before adding anything. It keeps no record of visited
// operations, so it relies on a routing without cycles, and holds prevents duplicates when two
// paths meet.
void AutoAdjustThatOperationsOverDeliveryByDueDate::recursionProcessPre(Operation* operation,
                                                                       Wrappers& wrappers) const {
  const boost::shared_ptr<std::vector<Operation*>>& prevs = operation->getPrev4Routing();
  if (!prevs) return;
  for (Operation* prev : *prevs) {
    if (!prev) continue;
    recursionProcessPre(prev, wrappers);
    // The recursion has already run at this point, so skipping a frozen operation does not cut off
    // those before it.
    if (holdsFrozenWork(*prev)) continue;
    const boost::optional<ptime> begin = processSubOperation(prev);
    if (!holds(wrappers, prev)) wrappers.push_back(wrap(prev, begin));
  }
}

// Takes one operation at a time from select, places it again and either keeps the result or puts
// the old placement back. The wrappers must still describe the plan as it stood when they were
// collected.
void AutoAdjustThatOperationsOverDeliveryByDueDate::adjust(const Wrappers& wrappers,
                                                          const SchedulingParameter& p) const {
  const auto helper = boost::make_shared<OperationAssignHelperWithSplit>();
  helper->init(p.sortStrategyForResource, p.assignStrategyForOperation);

  // Holds the operations not yet chosen. Successors outside the wrappers are never in it and so
  // hold nobody back.
  std::unordered_set<const Operation*> pending;
  for (const auto& wrapper : wrappers) pending.insert(wrapper->operation.get());
  Wrappers work = wrappers;

  // Only the outermost run shows its progress on the console.
  std::ostream nowhere(nullptr);
  // The bar gets at least one step, also for an empty list. A stream with a null buffer swallows
  // the output of a nested run.
  boost::timer::progress_display progress(wrappers.empty() ? 1 : wrappers.size(),
                                          libkestrel::OutermostModule::isNested(*this) ? nowhere : std::cout);

  // Scans from the latest end for the first operation without a pending successor, removes it from
  // work and takes its old children off the plan. In a chain A, B, C ending at 10:00, 12:00 and
  // 14:00 the order is C, B, A. Null ends the loop in adjust.
  auto select = [&]() -> boost::shared_ptr<OperationWrapper> {
    for (auto at = work.begin(); at != work.end(); ++at) {
      const boost::shared_ptr<std::vector<Operation*>>& nexts = (*at)->operation->getNext4Routing();
      const bool waits =
          nexts && std::any_of(nexts->begin(), nexts->end(), [&](const Operation* n) { return pending.count(n) != 0; });
      if (waits) continue;
      boost::shared_ptr<OperationWrapper> chosen = *at;
      work.erase(at);
      for (const boost::shared_ptr<Operation>& child : chosen->subOperations) {
        const boost::shared_ptr<OperationSchedule> schedule = child ? child->getSchedule() : nullptr;
        if (!schedule) continue;
        // The change-overs the old placement brought to its neighbours stay
        // where they are.
        schedule->setCarriedCleanup(nullptr);
        schedule->setCarriedSetup(nullptr);
        schedule->setUnAssigned(false);
        child->retrieve(true);
      }
      return chosen;
    }
    return nullptr;
  };

  std::string failed;
  std::string succeeded;
  for (boost::shared_ptr<OperationWrapper> wrapper = select(); wrapper; wrapper = select()) {
    Operation* operation = wrapper->operation.get();
    // Leaves the set before the outcome is known, so a refused re-placement still releases the
    // predecessors.
    pending.erase(operation);
    bool ok = helper->assign(IOperationAssignHelper::Parameter(operation, p, nullptr));
    // With an old begin of 08:00, new pieces at 07:30 and 09:00 are refused because of the first;
    // a piece at exactly 08:00 is accepted. Without a known old begin there is nothing to compare.
    if (ok && !wrapper->beginTime.is_not_a_date_time()) {
      for (Operation* child : placedChildren(*operation)) {
        if (child->getSchedule()->beginTime() < wrapper->beginTime) ok = false;
      }
    }
    if (ok) {
      succeeded += operation->getId() + ",";
    } else {
      failed += operation->getId() + ",";
      const std::vector<boost::shared_ptr<Operation>> current = operation->getSplittedOperations();
      // The new children leave the plan before the old ones are assigned again below, so the two
      // sets never claim their places together.
      for (const boost::shared_ptr<Operation>& child : current) {
        if (!child) continue;
        if (child->getSchedule()) child->getSchedule()->setUnAssigned(true);
        child->retrieve(true);
      }
      for (const boost::shared_ptr<Operation>& child : wrapper->subOperations) {
        if (child && child->getSchedule()) child->getSchedule()->setAssigned();
      }
      // Replaces the child list only after the loop above has read the new children from their own
      // copy and the old ones are back on the plan.
      operation->setSplittedOperations(wrapper->subOperations, true);
    }
    // Counts refused operations too, since the bar measures operations handled, not moved.
    ++progress;
  }
  log4cplus::Logger root = log4cplus::Logger::getRoot();
  // Each id is followed by a comma, as in "OP1,OP2,"; both lines are written even when no id was
  // collected.
  LOG4CPLUS_INFO(root, "贴最晚结束时间倒排失败工序:" << failed);
  LOG4CPLUS_INFO(root, "贴最晚结束时间倒排成功工序:" << succeeded);
}

}  // namespace aps
