// The re-placement stages of "reduceInventoryModule": lines placed again in
// their own order (continue), and group pieces that feed coating moved to
// the front of "GH" lines (adjust).
#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/make_shared.hpp>

#include "algorithm/module/CoatingWalks.h"
#include "algorithm/module/LastScheduleRecords.h"
#include "algorithm/module/ReduceInventoryModule.h"
#include "algorithm/obj/OperationGroupV2.h"
#include "algorithm/strategy/DumoRouteSearch.h"
#include "kernel/kernel/DirectionEnum.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/ScheduleTypeEnum.h"
#include "kernel/obj/Solution.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "kernel/strategy/OperationAssignStrategy.h"
#include "localOptimizer/LimitSupport.h"
#include "module/customerLines/TakenOffPlacements.h"
#include "module/plan/FrozenWork.h"
#include "module/plan/LastScheduledRanking.h"

namespace algorithm {

namespace {

// No rule is given, unlike the DESC of the backward solver. The start times it sorts by are the
// stamps that placeAgain writes.
const char* const kReAssignOrder = R"({"lastStartTimeForOperation":{}})";
// Operations with this tag are not picked as starting points by the continue stage, nor as pieces
// by the adjust stage.
const char* const kPaired = "已配对";

boost::posix_time::ptime reAssignStamp(std::size_t position) {
  // Turns a place in the list into a time, one second per place: position 0 becomes 1990-01-01
  // 00:00:00 and position 3 becomes 00:00:03. Only the order of the stamps matters, not the date.
  return boost::posix_time::ptime(boost::gregorian::date(1990, 1, 1),
                                  boost::posix_time::seconds(static_cast<long>(position)));
}

const std::vector<aps::Schedule*>* planOf(const aps::Resource& resource) {
  const boost::shared_ptr<aps::Solution>& plan = resource.getCurentSolution();
  // The pointer is borrowed from the resource's current solution and must not be kept beyond it;
  // null means the resource has no plan.
  return plan ? &plan->getAllSchedules() : nullptr;
}

// A null operation gives false, because dynamic_cast of a null pointer yields null.
bool isGroup(const aps::Operation* operation) { return dynamic_cast<const OperationGroupV2*>(operation) != nullptr; }

// A line is placed again forwards, in its own order, whatever way the run
// plans: the clone's parameter says "Positive", and the assign strategy it
// shares with the context is handed the context's own direction back when
// the scope ends, however it ends.
class ForwardOnClone {
 public:
  ForwardOnClone(const aps::SchedulingParameter& context, aps::SchedulingParameter& clone)
      : direction_(context.scheduleDirection), placing_(context.assignStrategyForOperation) {
    clone.setDirection(aps::DirectionEnum::Positive);
  }
  ~ForwardOnClone() {
    if (placing_ && direction_) placing_->init(direction_);
  }
  // A copy would hand the direction back a second time, possibly while the run still needs
  // "Positive".
  ForwardOnClone(const ForwardOnClone&) = delete;
  ForwardOnClone& operator=(const ForwardOnClone&) = delete;

 private:
  const boost::shared_ptr<aps::DirectionEnum::Type> direction_;
  const boost::shared_ptr<aps::OperationAssignStrategy> placing_;
};

}  // namespace

std::string ReduceInventoryModule::groupKey(const aps::Operation& operation) {
  const std::string& id = operation.getId();
  // "A12#3" gives "A12". Without a '#', find returns npos and substr keeps the whole id.
  return id.substr(0, id.find('#'));
}

void ReduceInventoryModule::groupByKey(std::vector<aps::Operation*>& operations) {
  // At each position the next operation of the same key, if any, is
  // swapped into the following place. Positions of each key are kept
  // sorted, so each step finds that operation without a search.
  std::vector<std::string> keys;
  keys.reserve(operations.size());
  std::unordered_map<std::string, std::set<std::size_t>> at;
  for (std::size_t i = 0; i < operations.size(); ++i) {
    keys.push_back(groupKey(*operations[i]));
    at[keys.back()].insert(i);
  }
  // With A1, B1, C1, A2, B2 the first step swaps A2 with B1, giving A1, A2, C1, B1, B2, and the
  // rest already fits. Keys end up side by side, but the order between different keys may change,
  // as C1 now comes before B1. Writing the bound as i + 1 keeps it right for an empty list, where
  // size() - 1 would wrap.
  for (std::size_t i = 0; i + 1 < operations.size(); ++i) {
    std::set<std::size_t>& mine = at[keys[i]];
    mine.erase(i);
    if (mine.empty()) continue;
    const std::size_t j = *mine.begin();
    if (j == i + 1) continue;
    // The keys at i and i + 1 differ here, since otherwise j would have been i + 1, so theirs and
    // mine are two separate sets and can be edited side by side.
    std::set<std::size_t>& theirs = at[keys[i + 1]];
    theirs.erase(i + 1);
    theirs.insert(j);
    mine.erase(j);
    mine.insert(i + 1);
    // The operations and their keys must be swapped together, or the position sets would describe
    // a different order from the list.
    std::swap(operations[i + 1], operations[j]);
    std::swap(keys[i + 1], keys[j]);
  }
}

ReduceInventoryModule::ContinueGroups ReduceInventoryModule::getContinueResources(aps::ApsContext* context) {
  const char* const lines[] = {"镀膜", "夹层", "中空"};
  ContinueGroups groups;
  for (const boost::shared_ptr<aps::Resource>& resource : context->resources) {
    const std::vector<aps::Schedule*>* plan = resource ? planOf(*resource) : nullptr;
    if (!plan || plan->empty() || !plan->front()->getOperation()) continue;
    // The first placement on a resource speaks for the whole line; tags further along its plan are
    // not looked at.
    const aps::Operation& first = *plan->front()->getOperation();
    for (std::size_t line = 0; line < groups.size(); ++line) {
      // The tags are tried in the order of the array and the first match ends the search, so a
      // resource lands in one group at most even if its first operation carries two of these tags.
      if (!first.hasTag(lines[line])) continue;
      groups[line].push_back(resource);
      break;
    }
  }
  return groups;
}

void ReduceInventoryModule::processContinue(aps::ApsContext* context) const {
  // The groups are worked out once, before the first line is touched, so placing one group again
  // cannot move a resource into another. Lines are handled in the order of the tags, coating
  // first.
  for (const auto& group : getContinueResources(context)) processContinueByResources(context, group);
}

void ReduceInventoryModule::processContinueByResources(
    aps::ApsContext* context, const std::vector<boost::shared_ptr<aps::Resource>>& resources) const {
  // The start lies far before real plan times, so the whole line is asked for.
  const boost::posix_time::ptime everything(boost::gregorian::date(1900, 1, 1));
  for (const boost::shared_ptr<aps::Resource>& resource : resources) {
    std::vector<aps::Operation*> operations = resource->getOperations(everything);
    operations.erase(std::remove_if(operations.begin(), operations.end(),
                                    [](const aps::Operation* operation) {
                                      return operation->getStatus() != aps::Operation::StatusEnum::complete ||
                                             operation->hasTag(kPaired);
                                    }),
                     operations.end());
    // The three steps depend on each other: the list returned includes successors that went off
    // along with the line's own operations, and it is this longer list that is grouped by key and
    // placed again.
    std::vector<aps::Operation*> takenOff = unAssignOperations(*context, operations);
    groupByKey(takenOff);
    reAssignOperations(context, takenOff);
  }
}

std::vector<aps::Operation*> ReduceInventoryModule::unAssignOperations(const aps::ApsContext& context,
                                                                       std::vector<aps::Operation*> operations) const {
  const FrozenWork frozen(context);
  std::vector<aps::Operation*> takenOff;
  // An operation reached before, with everything after it, is off already.
  SuccessorVisits visits;
  std::vector<aps::Operation*> chain;
  for (aps::Operation* operation : operations) {
    if (!operation || visits.listed.count(operation) || frozen.isFrozen(*operation)) continue;
    // The chain is the operation followed by its successors, which may stand on other lines. They
    // come off with it, so that none of them is left standing at a time its predecessor may no
    // longer meet.
    chain.assign(1, operation);
    appendSuccessors(operation, chain, visits);
    for (aps::Operation* reached : frozen.movable(chain)) {
      const boost::shared_ptr<aps::OperationSchedule> schedule = reached->getSchedule();
      // A reached operation without a placement is left out of the result and so is not placed by
      // this stage.
      if (!schedule) continue;
      // The resources are read while the placement still stands; after setUnAssigned the record
      // could no longer be relied on.
      reached->setLastScheduledInfo(resourcesRecord(*schedule));
      limit_support::forgetCarriedPieces(*schedule);
      schedule->setUnAssigned(true);
      // Kept for reAssignOperations, which reads it back as the placement to restore if the line
      // does not fit again.
      reached->setOrignalSchedule(schedule);
      takenOff.push_back(reached);
    }
  }
  return takenOff;
}

void ReduceInventoryModule::reAssignOperations(aps::ApsContext* context, std::vector<aps::Operation*> operations) const {
  // Taken off by unAssignOperations, which keeps each placement as the
  // operation's original schedule.
  TakenOffPlacements takenOff;
  for (aps::Operation* operation : operations) {
    // The kept placement is used only for an operation that now has none; one that still holds a
    // schedule is placed again without being noted for restoring.
    if (!operation->getSchedule()) takenOff.add(*operation, operation->getOrignalSchedule());
  }
  placeAgain(context, operations, takenOff);
}

void ReduceInventoryModule::placeAgain(aps::ApsContext* context, const std::vector<aps::Operation*>& operations,
                                       const TakenOffPlacements& takenOff) const {
  for (std::size_t i = 0; i < operations.size(); ++i) {
    // An operation without a record gets a blank one, because the order of the run rests on its
    // start stamp. An existing record keeps its resources and has only its start overwritten.
    if (!operations[i]->getLastScheduledInfo()) {
      operations[i]->setLastScheduledInfo(boost::make_shared<aps::IOperation::LastScheduleInfo>());
    }
    operations[i]->getLastScheduledInfo()->processStart = reAssignStamp(i);
  }
  requireSchedulingParameter(*context);
  const boost::shared_ptr<aps::ApsContext> clone = context->clone();
  const boost::shared_ptr<aps::SchedulingParameter> parameter = clone->schedulingParameter;
  // The clone has its own copy of the parameter, so the ranking and the order set here do not
  // reach the context's parameter.
  parameter->sortStrategyForResource = lastScheduledRanking();
  const boost::shared_ptr<aps::DefaultOperationSelectStrategy> before = parameter->sortStrategyForOperation;
  const boost::shared_ptr<aps::DefaultOperationSelectStrategy> order =
      boost::make_shared<aps::DefaultOperationSelectStrategy>();
  order->strategies.push_back(
      aps::RegistersManager::createObj<boost::shared_ptr<aps::DefaultOperationSelectStrategy::Comparator>>(
          aps::RegistersKey::OPERATION_COMPARE, kReAssignOrder));
  parameter->sortStrategyForOperation = order;
  {
    // The braces end this object's life before placements are put back, so the context's direction
    // is in force again by then, and also when the solver throws.
    const ForwardOnClone forwards(*context->schedulingParameter, *parameter);
    const boost::shared_ptr<Solver> solver =
        aps::RegistersManager::createObj<boost::shared_ptr<Solver>>(aps::RegistersKey::MODULE, kReAssignSolver);
    // The backlog is filled with exactly the operations to place, in list order, so nothing else
    // in the context's backlog is planned by this run.
    clone->backlogOperations.clear();
    for (aps::Operation* operation : operations) clone->backlogOperations.push_back(operation->shared_from_this());
    solver->processSpec(clone.get());
  }
  parameter->sortStrategyForOperation = before;
  // A line that cannot be placed again whole stays as it stood.
  takenOff.putBackUnlessAllPlaced();
}

void ReduceInventoryModule::adjustQMG(aps::ApsContext* context) const {
  for (aps::Resource* resource : getAdjustResources(context)) {
    std::vector<aps::Schedule*> pieces = getAdjustSchedules(resource);
    // The vector is reordered in place, and that new order is what reAssignSchedules turns into
    // stamps.
    adjustSchedules(pieces);
    reAssignSchedules(context, pieces);
  }
}

std::vector<aps::Resource*> ReduceInventoryModule::getAdjustResources(aps::ApsContext* context) const {
  std::vector<aps::Resource*> lines;
  for (const boost::shared_ptr<aps::Resource>& resource : context->resources) {
    // "GH" may stand anywhere in the code, not just at its start.
    if (!resource || resource->resourceCode.find("GH") == std::string::npos) continue;
    const std::vector<aps::Schedule*>* plan = planOf(*resource);
    // The last placement decides: a line whose plan ends in something other than a group is left
    // as it is.
    if (plan && !plan->empty() && isGroup(plan->back()->getOperation())) lines.push_back(resource.get());
  }
  return lines;
}

std::vector<aps::Schedule*> ReduceInventoryModule::getAdjustSchedules(const aps::Resource* resource) const {
  std::vector<aps::Schedule*> pieces;
  const std::vector<aps::Schedule*>* plan = planOf(*resource);
  if (!plan) return pieces;
  for (aps::Schedule* schedule : *plan) {
    const aps::Operation* operation = schedule->getOperation();
    // Other kinds of schedule on the line, those that are not processSchedule, are neither moved
    // nor used to work out the shifts.
    if (isGroup(operation) && schedule->type() == aps::ScheduleTypeEnum::processSchedule && !operation->hasTag(kPaired)) {
      pieces.push_back(schedule);
    }
  }
  return pieces;
}

void ReduceInventoryModule::adjustSchedules(std::vector<aps::Schedule*>& schedules) const {
  // One memo for the whole line: pieces whose routings share a tail ask
  // about it once.
  DumoRouteSearch routes;
  // Holds char rather than bool because std::swap below needs real elements, which vector<bool>
  // does not offer.
  std::vector<char> coating;
  coating.reserve(schedules.size());
  std::unordered_map<const aps::Schedule*, boost::posix_time::ptime> end;
  for (const aps::Schedule* schedule : schedules) {
    coating.push_back(routes.nextHasDumo(schedule->getOperation()));
    // Ends are kept just for pieces that do not feed coating, as those are the ones that can be
    // passed.
    if (!coating.back()) end[schedule] = schedule->endTime();
  }
  const boost::posix_time::ptime latest(boost::gregorian::date(9999, 1, 1));
  // Say P ends at 10:00 and its follower begins at 12:00, with coating pieces of 1:00 and 1:30
  // behind it. The first passes P, whose end becomes 11:00; the second would push it to 12:30,
  // beyond 12:00, and so stays behind P.
  for (std::size_t i = 1; i < schedules.size(); ++i) {
    if (!coating[i]) continue;
    const boost::posix_time::time_duration length = schedules[i]->getDur();
    // The test comes before the decrement, so j runs from i - 1 down to 0 without an unsigned
    // wrap.
    for (std::size_t j = i; j-- > 0;) {
      const aps::Schedule* passed = schedules[j];
      // Coating pieces do not pass one another, so they keep their order among themselves.
      if (coating[j]) break;
      // The followers of the passed piece's placement: a work piece has
      // no routing of its own.
      const boost::shared_ptr<aps::OperationSchedule> owner = passed->getOperationSchedule();
      boost::posix_time::ptime bound = latest;
      for (const aps::Schedule* follower : owner ? owner->getNext4Routing() : passed->getNext4Routing()) {
        if (follower && follower->beginTime() < bound) bound = follower->beginTime();
      }
      const boost::posix_time::ptime moved = end[passed] + length;
      // A time that is not a real date cannot be compared in a useful way, so it ends the move
      // just as reaching the follower does. Equality is allowed: the passed piece may end exactly
      // when its follower begins.
      if (moved.is_not_a_date_time() || moved.is_pos_infinity() || moved > bound) break;
      // The pushed end is stored, so the next coating piece to pass adds its length on top of this
      // one.
      end[passed] = moved;
      std::swap(schedules[j], schedules[j + 1]);
      std::swap(coating[j], coating[j + 1]);
    }
  }
}

void ReduceInventoryModule::reAssignSchedules(aps::ApsContext* context, std::vector<aps::Schedule*> schedules) const {
  // Everything is read from the pieces before any of them leaves its plan.
  std::vector<aps::Operation*> operations;
  std::vector<boost::shared_ptr<aps::OperationSchedule>> owners;
  std::unordered_set<const aps::Operation*> listed;
  for (aps::Schedule* piece : schedules) {
    aps::Operation* operation = piece->getOperation();
    // An operation with several pieces on the line is placed once, at the position and with the
    // resources of its first piece in the new order.
    if (!listed.insert(operation).second) continue;
    operations.push_back(operation);
    operation->setLastScheduledInfo(resourcesRecord(*piece));
    owners.push_back(piece->getOperationSchedule());
  }
  TakenOffPlacements takenOff;
  for (std::size_t i = 0; i < owners.size(); ++i) {
    // An operation without an owning placement has nothing to take off or restore, yet it stays in
    // the list and is placed with the others.
    if (!owners[i]) continue;
    limit_support::forgetCarriedPieces(*owners[i]);
    owners[i]->setUnAssigned(true);
    takenOff.add(*operations[i], owners[i]);
  }
  placeAgain(context, operations, takenOff);
}

}  // namespace algorithm
