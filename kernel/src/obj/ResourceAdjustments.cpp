// Adjusting a resource's finished plan: taking operations off it and
// putting it back as it was, and asking which operations follow a given one.
// Adjustment modules try moves and undo them; the undo restores the fixed
// timeline saved before the first removal and rebuilds the plan from it,
// rather than replaying removals backwards.
#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>

#include <boost/assert.hpp>
#include <boost/date_time/gregorian/gregorian_types.hpp>

#include "kernel/obj/FrozenWorkGuard.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/WorkSchedule.h"
#include "kernel/schedulesContainer/SchedulesContainer.h"
#include "kernel/schedulesContainer/SchedulesContainerFactory.h"
#include "kernel/schedulesContainer/SchedulesContainerWithoutLimits.h"

namespace aps {

namespace {

const std::vector<Schedule*>& timelineOf(const boost::shared_ptr<Solution>& plan) {
  BOOST_ASSERT(plan);
  return plan->getAllSchedules();
}

// Whether the plan's timeline lists `piece`. The kernel's timelines find it
// by its times in O(log r); a piece they do not find that way (another kind
// of timeline, or times changed while listed) is looked for in the laid-out
// list, which costs O(r) and happens on the failing path only.
bool planHolds(const boost::shared_ptr<Solution>& plan, Schedule* piece) {
  const auto* ordered = dynamic_cast<const kernel::SchedulesContainerWithoutLimits*>(plan->getSchedulesContainer());
  if (ordered && ordered->holds(piece)) return true;
  const std::vector<Schedule*>& planned = timelineOf(plan);
  return std::find(planned.begin(), planned.end(), piece) != planned.end();
}

// Keeps each operation at its first position.
std::vector<Operation*> firstOccurrences(const std::vector<Operation*>& operations) {
  std::vector<Operation*> once;
  std::set<Operation*> seen;
  for (Operation* operation : operations) {
    if (seen.insert(operation).second) once.push_back(operation);
  }
  return once;
}

}  // namespace

bool Resource::removeOperation(Operation* operation) {
  BOOST_ASSERT(operation);
  const boost::shared_ptr<OperationSchedule>& schedule = operation->getSchedule();
  // Checked first: a removal that fails must leave timeline and plan alone.
  bool held = static_cast<bool>(schedule);
  if (held) {
    for (WorkSchedule* piece : schedule->getWorkSchedules()) {
      if (takes(piece->type()) && !planHolds(solution_, piece)) held = false;
    }
  }
  if (!held) throw std::runtime_error(" operation:" + operation->getId() + " not found at:" + resourceId + "!");
  for (WorkSchedule* piece : schedule->getWorkSchedules()) {
    if (takes(piece->type())) frozen_work::refuse(*this, *piece, "take down");
  }

  if (!fixed_) fixed_ = kernel::SchedulesContainerFactory::create(this);
  if (!backup_) backup_ = fixed_->clone();
  for (WorkSchedule* piece : schedule->getWorkSchedules()) {
    if (takes(piece->type())) fixed_->removeSchedule(piece);
  }
  if (solution_->removeSchedule(schedule.get(), true)) return true;
  throw std::runtime_error(" operation:" + operation->getId() + " not found at:" + resourceId + "!");
}

bool Resource::holdsFrozen(const Schedule& piece) const {
  if (!fixed_ || fixed_->isEmpty()) return false;
  const auto listed = [this](const Schedule* s) { return s && s->hasTimes() && fixed_->lists(s); };
  if (piece.type() != ScheduleTypeEnum::operationSchedule && listed(&piece)) return true;
  const Operation* operation = piece.getOperation();
  const OperationSchedule* placement = operation ? operation->getSchedule().get() : nullptr;
  if (!placement) return false;
  for (const WorkSchedule* other : placement->getWorkSchedules()) {
    if (other != &piece && listed(other)) return true;
  }
  return false;
}

bool Resource::holdsFixedSwitch(const Schedule& piece) const {
  if (fixedSwitches_.empty() || !fixedSwitches_.count(&piece)) return false;
  return fixed_ && piece.hasTimes() && fixed_->lists(&piece);
}

void Resource::markFixedSwitch(const Schedule& piece) {
  if (piece.type() == ScheduleTypeEnum::setupSchedule || piece.type() == ScheduleTypeEnum::cleanupSchedule) {
    fixedSwitches_.insert(&piece);
  }
}

void Resource::rollbackAdjust() {
  if (!backup_) {
    throw std::runtime_error("resource:" + resourceId + " has no saved fixed timeline to roll back to!");
  }
  fixed_ = std::move(backup_);
  solution_ = TBQ_SharedNew<Solution>(this, true);
}

boost::posix_time::ptime Resource::getCurBeginTime(boost::shared_ptr<std::string> operationId) const {
  const std::vector<Schedule*>& planned = timelineOf(solution_);
  std::size_t at = 0;
  while (at < planned.size()) {
    const Operation* operation = planned[at]->getOperation();
    if (operation && operationId && operation->getId() == *operationId) break;
    ++at;
  }
  if (at == 0) {
    return boost::posix_time::ptime(boost::gregorian::date(1991, 1, 1), boost::posix_time::time_duration(1, 1, 1));
  }
  const Schedule* before = planned[at - 1];
  const Operation* operation = before->getOperation();
  BOOST_ASSERT(operation && operation->getSchedule());
  return operation->getSchedule()->beginTime();
}

std::vector<Operation*> Resource::getOperations(boost::shared_ptr<std::string> operationId, bool withLocked) const {
  const std::vector<Schedule*>& planned = timelineOf(solution_);
  std::set<Operation*> skip;
  std::size_t from = 0;
  if (operationId) {
    auto isIt = [&operationId](const Schedule* s) { return s->getOperation() && s->getOperation()->getId() == *operationId; };
    std::size_t at = 0;
    while (at < planned.size() && !isIt(planned[at])) skip.insert(planned[at++]->getOperation());
    if (at == planned.size()) return {};
    while (at < planned.size() && isIt(planned[at])) skip.insert(planned[at++]->getOperation());
    if (at == planned.size()) return {};
    from = at;
  }

  std::vector<Operation*> after;
  Operation* last = nullptr;
  for (std::size_t i = from; i < planned.size(); ++i) {
    Operation* operation = planned[i]->getOperation();
    if (operation == nullptr || operation == last || skip.count(operation) != 0) continue;
    if (!withLocked && operation->getStatus() == Operation::StatusEnum::locked) continue;
    after.push_back(operation);
    last = operation;
  }
  return firstOccurrences(after);
}

std::vector<Operation*> Resource::getOperations(const boost::posix_time::ptime& time) const {
  std::vector<Operation*> from;
  for (Schedule* schedule : timelineOf(solution_)) {
    if (schedule->getOperation() && schedule->beginTime() >= time) from.push_back(schedule->getOperation());
  }
  return firstOccurrences(from);
}

}  // namespace aps
