// The group schedule detection module's reading of the first plan: the
// combinations by member, the furnaces' operations in plan order, the runs
// that realise a combination, and the backlog that is planned again.
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include <algorithm>
#include <boost/make_shared.hpp>
#include <set>
#include <unordered_set>

#include "algorithm/module/GroupScheduleDetectiveModule.h"
#include "algorithm/module/PreProcess4CombinationProduction.h"
#include "kernel/obj/CombinationOperation.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/Solution.h"
#include "module/plan/FrozenWork.h"
#include "module/plan/PlacedBacklog.h"

namespace algorithm {

namespace {

std::string detectionParentId(const aps::Operation& operation) {
  const boost::shared_ptr<aps::Operation> parent = operation.getParentOperationPtr();
  return parent ? parent->getId() : operation.getId();
}

bool detectionLocked(const aps::Operation& operation) {
  return operation.getStatus() == aps::Operation::StatusEnum::locked;
}

// The pieces the re-plan leaves where they stand: the frozen ones, and the
// pieces of the operations upstream of frozen work along the routing,
// operation by operation back as long as the operations met hold placed
// pieces. Such work was placed to end in time for work that cannot
// move (a report of the shop floor, a fixed piece of the input); a re-plan
// from the beginning of the plan that finds its window taken would leave it
// off the plan and the frozen work after it on. Operations, not the pieces'
// own links, are followed: a report that cuts a piece re-sizes the shares
// its neighbours' pieces were linked by.
std::set<const aps::Operation*> detectionKept(const aps::ApsContext& context) {
  std::set<const aps::Operation*> kept = frozenOperations(context);
  std::set<const aps::Operation*> seen;
  std::vector<const aps::Operation*> open;
  const auto ownerOf = [](const aps::Operation* operation) -> const aps::Operation* {
    if (operation->getType() != aps::Operation::SUB_OPERATION) return operation;
    const boost::shared_ptr<aps::Operation> parent = operation->getParentOperationPtr();
    return parent ? parent.get() : operation;
  };
  for (const aps::Operation* frozen : kept) {
    if (seen.insert(ownerOf(frozen)).second) open.push_back(ownerOf(frozen));
  }
  while (!open.empty()) {
    const aps::Operation* operation = open.back();
    open.pop_back();
    const boost::shared_ptr<std::vector<aps::Operation*>>& prevs = operation->getPrev4Routing();
    if (!prevs) continue;
    for (const aps::Operation* prev : *prevs) {
      const aps::Operation* owner = ownerOf(prev);
      if (!seen.insert(owner).second) continue;
      const std::vector<boost::shared_ptr<aps::Operation>>& pieces = owner->getSplittedOperations();
      const bool holdsPlaced =
          std::any_of(pieces.begin(), pieces.end(),
                      [](const boost::shared_ptr<aps::Operation>& piece) { return piece && holdsPlacement(*piece); });
      if (!holdsPlaced) continue;
      // Its pieces left unplaced stay too, with their reasons: the shares of
      // the operation keep their order.
      for (const boost::shared_ptr<aps::Operation>& piece : pieces) {
        if (piece) kept.insert(piece.get());
      }
      open.push_back(owner);
    }
  }
  return kept;
}

bool detectionHoldsKept(const aps::Operation& operation, const std::set<const aps::Operation*>& kept) {
  if (kept.count(&operation)) return true;
  for (const boost::shared_ptr<aps::Operation>& piece : operation.getSplittedOperations()) {
    if (piece && kept.count(piece.get())) return true;
  }
  return false;
}

// Every split piece of `operation` but the kept ones off its plans and
// back to it: the operation is whole and unplaced again, less what its
// kept pieces hold. Change-over links are dropped first, so that no
// neighbour is asked to restore a piece.
void detectionTakeDown(aps::Operation& operation, const std::set<const aps::Operation*>& kept) {
  // A copy: every piece handed back leaves the list.
  const std::vector<boost::shared_ptr<aps::Operation>> pieces = operation.getSplittedOperations();
  for (const boost::shared_ptr<aps::Operation>& piece : pieces) {
    if (!piece || kept.count(piece.get())) continue;
    if (const boost::shared_ptr<aps::OperationSchedule> schedule = piece->getSchedule()) {
      schedule->setCarriedCleanup(boost::shared_ptr<aps::Schedule>());
      schedule->setCarriedSetup(boost::shared_ptr<aps::Schedule>());
      schedule->setUnAssigned(true);
    }
    piece->retrieve(true);
  }
}

}  // namespace

GroupScheduleDetectiveModule::CombinationIndex GroupScheduleDetectiveModule::getCombinations(
    aps::ApsContext* context) const {
  const std::set<const aps::Operation*> kept = detectionKept(*context);
  CombinationIndex index;
  for (const Combination& combination : preProcess_->getCombinations()) {
    // A combination planned in place of a member that holds work the
    // re-plan keeps would make that work a second time.
    const std::vector<aps::Operation*>& members = combination->getOperations();
    const auto holding = std::find_if(members.begin(), members.end(), [&kept](const aps::Operation* member) {
      return detectionHoldsKept(*member, kept);
    });
    if (holding != members.end()) {
      const bool frozen = detectionHoldsKept(**holding, frozenOperations(*context));
      LOG4CPLUS_INFO(log4cplus::Logger::getRoot(),
                     "combination " << combination->getId() << ": member " << (*holding)->getId()
                                    << (frozen ? " holds frozen work" : " holds work placed before frozen work")
                                    << ", the combination is not formed");
      continue;
    }
    for (const std::string& id : combination->getOperationIds()) index[id].push_back(combination);
  }
  for (auto& entry : index) {
    entry.second.sort([](const Combination& a, const Combination& b) {
      return a->getOperationIds().size() > b->getOperationIds().size();
    });
  }
  return index;
}

GroupScheduleDetectiveModule::PlacedOperations GroupScheduleDetectiveModule::transformNeedOperations(
    aps::ApsContext* context) const {
  PlacedOperations placed;
  for (const boost::shared_ptr<aps::Resource>& resource : context->resources) {
    if (resource->getType() != aps::Resource::FURNACE || !resource->getCurentSolution()) continue;
    std::vector<aps::Operation*> operations = toOperations(resource->getCurentSolution()->getAllSchedules());
    if (!operations.empty()) placed.emplace_back(resource.get(), std::move(operations));
  }
  return placed;
}

std::vector<aps::Operation*> GroupScheduleDetectiveModule::toOperations(
    const std::vector<aps::Schedule*>& schedules) const {
  std::vector<aps::Operation*> operations;
  std::unordered_set<const aps::Operation*> seen;
  for (const aps::Schedule* schedule : schedules) {
    aps::Operation* operation = schedule->getOperation();
    if (operation && seen.insert(operation).second) operations.push_back(operation);
  }
  return operations;
}

bool GroupScheduleDetectiveModule::canGroup(const std::vector<aps::Operation*>& group, const aps::Operation* op) const {
  if (detectionLocked(*op)) return false;
  return group.empty() || inGroupRange(group, op);
}

bool GroupScheduleDetectiveModule::inGroupRange(const std::vector<aps::Operation*>& group,
                                                const aps::Operation* op) const {
  const boost::posix_time::ptime& leader = group.front()->getSchedule()->beginTime();
  const boost::posix_time::ptime& begin = op->getSchedule()->beginTime();
  if (!maxGroupDur_) return begin == leader;
  const boost::posix_time::time_duration distance = begin > leader ? begin - leader : leader - begin;
  return distance <= *maxGroupDur_;
}

std::vector<GroupScheduleDetectiveModule::Combination> GroupScheduleDetectiveModule::transformToCombinationOperations(
    const PlacedOperations& placed, const CombinationIndex& index) const {
  std::vector<Combination> realised;
  for (const auto& furnace : placed) {
    std::vector<aps::Operation*> operations = furnace.second;
    for (std::size_t position = 0; position < operations.size(); ++position) {
      aps::Operation* leader = operations[position];
      const auto listed = index.find(detectionParentId(*leader));
      if (listed == index.end()) continue;
      for (const Combination& combination : listed->second) {
        std::vector<aps::Operation*> group{leader};
        std::size_t next = position + 1;
        while (next < operations.size()) {
          aps::Operation* follower = operations[next];
          if (!combination->getOperationIds().count(detectionParentId(*follower)) || !canGroup(group, follower)) break;
          group.push_back(follower);
          ++next;
        }
        // An incomplete try keeps its followers where they are, for the
        // next, smaller combination or a run of their own.
        if (group.size() != combination->getOperationIds().size()) continue;
        auto record = boost::make_shared<aps::IOperation::LastScheduleInfo>();
        record->processStart = leader->getSchedule()->beginTime();
        record->processEnd = leader->getSchedule()->endTime();
        combination->setLastScheduledInfo(record);
        realised.push_back(combination);
        operations.erase(operations.begin() + static_cast<std::ptrdiff_t>(position) + 1,
                         operations.begin() + static_cast<std::ptrdiff_t>(next));
        break;
      }
    }
  }
  std::string ids;
  for (const Combination& combination : realised) ids += combination->getId() + ",";
  LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), "selected assembly operations: " << ids);
  return realised;
}

std::list<boost::shared_ptr<aps::Operation>> GroupScheduleDetectiveModule::toBacklogs(
    aps::ApsContext* context, std::vector<Combination>& combinations,
    const std::list<boost::shared_ptr<aps::Operation>>& backlog) const {
  const std::set<const aps::Operation*> kept = detectionKept(*context);
  std::set<std::string> ids;
  for (const Combination& combination : combinations) {
    ids.insert(combination->getOperationIds().begin(), combination->getOperationIds().end());
  }
  std::unordered_set<const aps::Operation*> listed;
  std::list<boost::shared_ptr<aps::Operation>> rebuilt;
  for (const Combination& combination : combinations) {
    if (detectionLocked(*combination)) continue;
    detectionTakeDown(*combination, kept);
    // The run stands for its members: what the first plan placed of them
    // would otherwise keep its resources busy unseen.
    for (aps::Operation* member : combination->getOperations()) {
      if (!detectionLocked(*member)) detectionTakeDown(*member, kept);
    }
    if (listed.insert(combination.get()).second) rebuilt.push_back(combination);
  }
  for (const boost::shared_ptr<aps::Operation>& operation : backlog) {
    if (detectionLocked(*operation)) continue;
    detectionTakeDown(*operation, kept);
    if (!ids.insert(operation->getId()).second || !listed.insert(operation.get()).second) continue;
    rebuilt.push_back(operation->shared_from_this());
  }
  return rebuilt;
}

}  // namespace algorithm
