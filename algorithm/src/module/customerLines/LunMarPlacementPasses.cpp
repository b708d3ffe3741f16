// The placements of "LunMarProcessModule" after the coating pass: the two
// phases on infinite resources, and the re-placements by the last result.
#include <unordered_set>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "algorithm/module/LastScheduleRecords.h"
#include "algorithm/module/LunMarProcessModule.h"
#include "algorithm/strategy/OperationAssignStrategy4FreeTime.h"
#include "algorithm/strategy/OperationAssignStrategy4LastAssignable.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/manager/TransportationDurMgr.h"
#include "kernel/obj/DumoRouting.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "module/plan/DumpFolderSuffix.h"
#include "module/plan/FrozenWork.h"
#include "module/plan/LastScheduledRanking.h"
#include "module/customerLines/LunMarPasses.h"

namespace lunmar {

const char* const kInfinityOrder = R"([{"compareByTags":{"tags":["已配对"]}},{"lastStartTimeForOperation":{}}])";

namespace {

// Both re-placements that sort by the start of the last record use this order: the one over a
// given group and the one over the coating's followers. Unlike the infinite phase, they give
// paired operations no precedence.
const char* const kLastStartOrder = R"([{"lastStartTimeForOperation":{}}])";
const char* const kLastEndOrder = R"([{"lastEndTimeForOperation":{}}])";

// The infinite phase's changes to process-wide state: every resource made
// infinitely large and the transport table emptied, both given back by
// `restore` or, at the latest, when the scope ends, however it ends.
class InfiniteResources {
 public:
  // The transport table is copied in the initialiser, before the body empties it, and each
  // resource's flag is noted before it is overwritten. Reversing either order would leave
  // `restore` with nothing but the changed values to give back.
  explicit InfiniteResources(const aps::ApsContext& context)
      : transports_(aps::TransportationDurMgr::instance().getTransportations()) {
    aps::TransportationDurMgr::instance().updateTransportations({});
    for (const boost::shared_ptr<aps::Resource>& resource : context.resources) {
      if (!resource) continue;
      flags_.emplace_back(resource, resource->isInfinity());
      resource->setIsInfinity(true);
    }
  }
  ~InfiniteResources() { restore(); }
  InfiniteResources(const InfiniteResources&) = delete;
  InfiniteResources& operator=(const InfiniteResources&) = delete;

  // Runs its work once. The explicit call between two solver runs and the later one from the
  // destructor both land here, and the flag turns the second into a no-op, so values set since the
  // first call are not overwritten.
  void restore() {
    if (restored_) return;
    restored_ = true;
    for (const auto& flag : flags_) flag.first->setIsInfinity(flag.second);
    aps::TransportationDurMgr::instance().updateTransportations(transports_);
  }

 private:
  std::vector<aps::TransportationDuration*> transports_;
  std::vector<std::pair<boost::shared_ptr<aps::Resource>, bool>> flags_;
  bool restored_ = false;
};

// Returns the pieces by value. Callers hand pieces back to the parent while they loop, and a copy
// keeps that loop independent of the parent's own list.
std::vector<boost::shared_ptr<aps::Operation>> piecesOf(const aps::Operation& operation) {
  return operation.getSplittedOperations();
}

// Both conditions must hold: a piece that carries the tag but is not an original operation is
// treated like an ordinary piece and comes off the plan.
bool isFedBackInput(const aps::Operation& piece) { return piece.hasTag("feedback") && piece.isOriginalOperation(); }

}  // namespace

// Places the group twice. The first run, on infinite resources and in `direction`, yields wished
// times, which are written to the last records. The pieces then come off again, and the second run
// places them on the real resources in the order of those records. Nothing is returned: the result
// is in the operations themselves.
void LunMarProcessModule::infinityProcess(const OperationList& operations, aps::ApsContext* context,
                                          aps::DirectionEnum::Type direction, const std::string& name) const {
  const OperationList group = distinctOperations(operations);
  const OwnAssignStrategies ownStrategies(group);
  // Built before the first run, so the frozen pieces are determined from the plan as it stood on
  // entry, not from what that run places.
  const algorithm::FrozenWork frozen(*context);
  InfiniteResources infinite(*context);
  const boost::shared_ptr<aps::ApsContext> clone = passClone(*context, name + "/infinity/");
  aps::SchedulingParameter& parameter = *clone->schedulingParameter;
  // Remembered because the first run may be mirrored. The second run goes back to this direction;
  // without it, a group planned in "Reverse" would also be placed in reverse on the real
  // resources.
  const aps::DirectionEnum::Type before = directionOf(parameter);
  parameter.setDirection(direction);
  parameter.init(clone.get());
  runPass(*splitSolver_, *clone, group);

  // Must come before the pieces are taken off: the second run sorts by the start of the last
  // record, and that start is what the infinite run has just found.
  refreshLashScheduleInfo(group);
  for (const boost::shared_ptr<aps::Operation>& operation : group) {
    std::vector<boost::shared_ptr<aps::Operation>> takenOff;
    // Sorts the pieces into three kinds. With pieces A frozen, B an original one tagged
    // "feedback", and C and D ordinary, A is left untouched, B keeps its placement and becomes
    // locked, and C and D are collected to be retrieved.
    for (const boost::shared_ptr<aps::Operation>& piece : piecesOf(*operation)) {
      if (!piece || frozen.isFrozen(*piece)) continue;
      if (isFedBackInput(*piece)) {
        piece->setStatus(aps::Operation::StatusEnum::locked);
        continue;
      }
      // A piece without a schedule has nothing to mark, but is still collected and handed back, so
      // its quantity does not stay split off.
      if (const boost::shared_ptr<aps::OperationSchedule> schedule = piece->getSchedule()) schedule->setUnAssigned(true);
      takenOff.push_back(piece);
    }
    // Retrieval waits until every piece of the operation has been looked at and the schedules to
    // be dropped are marked.
    for (const boost::shared_ptr<aps::Operation>& piece : takenOff) piece->retrieve(true);
  }
  // Given back here rather than at the end of the scope, because the second run must meet real
  // capacities and transport times.
  infinite.restore();

  // The same clone serves both runs. Its folder is built anew from the context's, since appending
  // to the clone's own would nest the second dump inside the first.
  clone->dumpDir = algorithm::DumpFolderSuffix::appended(context->dumpDir, name + "/lastStart/");
  parameter.sortStrategyForOperation = selectionBy(kInfinityOrder);
  parameter.setDirection(before);
  parameter.init(clone.get());
  // Changes the operations themselves, not the clone's parameter, so the change would outlast this
  // call if `ownStrategies` did not undo it on leaving.
  setOpAssignStrategy(group, aps::DirectionEnum::Positive);
  runPass(*splitSolver_, *clone, group);
}

void LunMarProcessModule::refreshLashScheduleInfo(const OperationList& operations) const {
  algorithm::refreshLashScheduleInfo(operations, algorithm::FedBackPieces::Kept);
}

// Picks the operations carrying both tags and gives them one common "last assignable" strategy
// made for `direction`. Operations with only one of the tags keep their own strategy, and an empty
// pick changes nothing.
void LunMarProcessModule::setOpAssignStrategy(const OperationList& operations,
                                              aps::DirectionEnum::Type direction) const {
  OperationList insulatingFedBack;
  for (const boost::shared_ptr<aps::Operation>& operation : operations) {
    if (operation && operation->hasTag("中空") && operation->hasTag("feedback")) insulatingFedBack.push_back(operation);
  }
  fixAssignStrategy(insulatingFedBack, boost::make_shared<algorithm::OperationAssignStrategy4LastAssignable>(
                                           boost::make_shared<aps::DirectionEnum::Type>(direction)));
}

// All listed operations end up sharing the one strategy object. The previous ones are not kept
// here, so a caller that wants them back must hold an `OwnAssignStrategies` over the same
// operations, as the infinite phase and the inventory pass do.
void LunMarProcessModule::fixAssignStrategy(const OperationList& operations,
                                            boost::shared_ptr<aps::OperationAssignStrategy> strategy) const {
  for (const boost::shared_ptr<aps::Operation>& operation : operations) {
    if (operation) operation->setAssignStrategy(strategy);
  }
}

// Takes the group off the plan and places it again near its last result. The records are refreshed
// first, because the ordering, the choice of resource and the placement of the new run all rest on
// them.
void LunMarProcessModule::adjustOperations(const OperationList& operations, aps::ApsContext* context,
                                           const std::string& name) const {
  const OperationList group = distinctOperations(operations);
  const algorithm::FrozenWork frozen(*context);
  refreshLashScheduleInfo(group);
  for (const boost::shared_ptr<aps::Operation>& operation : group) {
    const std::vector<boost::shared_ptr<aps::Operation>> pieces = piecesOf(*operation);
    operation->setStatus(aps::Operation::StatusEnum::complete);
    for (const boost::shared_ptr<aps::Operation>& piece : pieces) {
      if (!piece || frozen.isFrozen(*piece)) continue;
      // Locked original pieces, such as the fed-back ones the infinite phase locks, stay where
      // they are. A locked piece that is not original is taken down like the others.
      if (piece->getStatus() == aps::Operation::StatusEnum::locked && piece->isOriginalOperation()) continue;
      takeDownPiece(*piece, true);
    }
  }
  const boost::shared_ptr<aps::ApsContext> clone = passClone(*context, name);
  aps::SchedulingParameter& parameter = *clone->schedulingParameter;
  // These replacements go into the clone's parameter, so the context keeps its own strategies for
  // the passes that follow.
  parameter.sortStrategyForResource = algorithm::lastScheduledRanking();
  parameter.sortStrategyForOperation = selectionBy(kLastStartOrder);
  parameter.assignStrategyForOperation = boost::make_shared<algorithm::OperationAssignStrategy4LastAssignable>();
  parameter.setDirection(directionOf(parameter));
  runPass(*solver_, *clone, group);
}

// Re-places what follows the placed coating, using free time instead of the last position. The
// walk passes through operations outside the backlog without taking them, so a backlog operation
// behind one is still found.
void LunMarProcessModule::adjustOperationsAfterDumo(const OperationList& placedCoating, const OperationMap& backlog,
                                                    aps::ApsContext* context) const {
  OperationList followers;
  for (const boost::shared_ptr<aps::Operation>& coating : placedCoating) {
    walkRouting(*coating, false, [&](aps::Operation* operation) {
      if (inMap(backlog, operation)) followers.push_back(operation->shared_from_this());
    });
  }
  // Each walk reports an operation once, but two coatings can share a follower: if A and B both
  // lead to C, C is listed twice until this call reduces it to one.
  followers = distinctOperations(followers);
  const algorithm::FrozenWork frozen(*context);
  resetStatus(followers);
  refreshLashScheduleInfo(followers);
  for (const boost::shared_ptr<aps::Operation>& operation : followers) {
    const std::vector<boost::shared_ptr<aps::Operation>> pieces = piecesOf(*operation);
    operation->setStatus(aps::Operation::StatusEnum::complete);
    for (const boost::shared_ptr<aps::Operation>& piece : pieces) {
      // Any locked piece stays here, original or not, which is stricter than the rule in
      // `adjustOperations`.
      if (piece && piece->getStatus() != aps::Operation::StatusEnum::locked && !frozen.isFrozen(*piece)) {
        takeDownPiece(*piece, true);
      }
    }
  }
  const boost::shared_ptr<aps::ApsContext> clone = passClone(*context, "/autoAdjust/afterDumo/");
  aps::SchedulingParameter& parameter = *clone->schedulingParameter;
  parameter.sortStrategyForOperation = selectionBy(kLastStartOrder);
  parameter.assignStrategyForOperation = boost::make_shared<algorithm::OperationAssignStrategy4FreeTime>();
  parameter.setDirection(directionOf(parameter));
  runPass(*splitSolver_, *clone, followers);
}

// Takes the whole backlog off and places it again by its last result. Coating operations hold the
// "last assignable" strategy for the duration; `ownStrategies` must outlive the final run, since
// that run is what uses it.
void LunMarProcessModule::inventoryProcess(aps::ApsContext* context, const OperationList& coating) const {
  const OwnAssignStrategies ownStrategies(coating);
  // Made for the context's direction: an uninitialised "Last" cannot place.
  const aps::DirectionEnum::Type direction =
      context->schedulingParameter ? directionOf(*context->schedulingParameter) : aps::DirectionEnum::Positive;
  fixAssignStrategy(coating, boost::make_shared<algorithm::OperationAssignStrategy4LastAssignable>(
                                 boost::make_shared<aps::DirectionEnum::Type>(direction)));
  unassignOperations(context->backlogOperations, algorithm::FrozenWork(*context));
  assignByLastInfo(context);
}

// Takes down everything except frozen pieces, locked ones included, and leaves the statuses alone.
// The records are refreshed first, because afterwards they are all that tells the next run where
// the work stood.
void LunMarProcessModule::unassignOperations(const OperationList& operations,
                                             const algorithm::FrozenWork& frozen) const {
  const OperationList group = distinctOperations(operations);
  refreshLashScheduleInfo(group);
  for (const boost::shared_ptr<aps::Operation>& operation : group) {
    for (const boost::shared_ptr<aps::Operation>& piece : piecesOf(*operation)) {
      if (piece && !frozen.isFrozen(*piece)) takeDownPiece(*piece, false);
    }
  }
}

void LunMarProcessModule::assignByLastInfo(const aps::ApsContext* context) const {
  const boost::shared_ptr<aps::ApsContext> clone = passClone(*context, "/final_process/");
  aps::SchedulingParameter& parameter = *clone->schedulingParameter;
  const boost::shared_ptr<aps::DefaultOperationSelectStrategy> selection = selectionBy(kLastEndOrder);
  // The selection is initialised forwards explicitly, whatever direction the clone's parameter
  // holds.
  selection->init(boost::make_shared<aps::DirectionEnum::Type>(aps::DirectionEnum::Positive));
  parameter.sortStrategyForOperation = selection;
  parameter.init(clone.get());
  runPass(*solver_, *clone, context->backlogOperations);
}

// Gathers the pending backlog work upstream of the coating into one list, which grows from call to
// call without repeats, and re-places it as a single group.
void LunMarProcessModule::adjustOperationsBeforeDumo(const OperationList& coating, const OperationMap& backlog,
                                                     aps::ApsContext* context) const {
  OperationList predecessors;
  for (const boost::shared_ptr<aps::Operation>& operation : coating) {
    const boost::shared_ptr<std::vector<aps::Operation*>>& before = operation->getPrev4Routing();
    if (!before) continue;
    for (aps::Operation* predecessor : *before) {
      if (predecessor) getPrevBacklogOperations(predecessor->shared_from_this(), backlog, predecessors);
    }
  }
  adjustOperations(predecessors, context, "/autoAdjust/beforeDumo/");
}

void LunMarProcessModule::adjustOperationsWithoutDumo(aps::ApsContext* context) const {
  OperationList placed;
  for (const boost::shared_ptr<aps::Operation>& operation : context->backlogOperations) {
    if (!operation || aps::isDumo(operation.get())) continue;
    for (const boost::shared_ptr<aps::Operation>& piece : piecesOf(*operation)) {
      // One piece with a schedule on at least one resource is enough to list the operation, and
      // the break keeps it from being listed again for further pieces. An operation with no such
      // piece is left out.
      if (piece && piece->getSchedule() && !piece->getSchedule()->getAssignedResources().empty()) {
        placed.push_back(operation);
        break;
      }
    }
  }
  refreshLashScheduleInfo(placed);
  adjustOperations(placed, context, "/adjustOperationsWithoutDumo/");
}

// Appends to `out` rather than replacing it. If P1 and P2 both follow Q, a call for P1 adds P1 and
// Q, and a second call for P2 adds just P2, because `held` starts from what is already listed.
// Operations with another status are skipped, yet the walk continues beyond them.
void getPrevBacklogOperations(const boost::shared_ptr<aps::Operation>& operation, const OperationMap& backlog,
                              OperationList& out) {
  if (!operation) return;
  std::unordered_set<const aps::Operation*> held;
  for (const boost::shared_ptr<aps::Operation>& listed : out) held.insert(listed.get());
  const auto take = [&](aps::Operation* candidate) {
    if (inMap(backlog, candidate) && candidate->getStatus() == aps::Operation::StatusEnum::complete &&
        held.insert(candidate).second) {
      out.push_back(candidate->shared_from_this());
    }
  };
  // Taken separately, since `walkRouting` does not visit its start.
  take(operation.get());
  walkRouting(*operation, true, take);
}

}  // namespace lunmar
