/*
 * Shared building blocks for the solver passes: cloning a context, cleaning the backlog, marking
 * routing neighbours, building comparators from JSON and taking pieces down. Two scope objects
 * save assign strategies and scheduling parameters when created and put them back when destroyed,
 * so a pass may change them freely and they return even after an exception.
 */
#include "module/customerLines/LunMarPasses.h"

#include <map>
#include <stdexcept>
#include <unordered_set>

#include <boost/make_shared.hpp>

#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/strategy/OperationAssignStrategy.h"
#include "libkestrel/json/JsonHelpers.h"
#include "localOptimizer/LimitSupport.h"
#include "module/plan/DumpFolderSuffix.h"

namespace lunmar {

// Fails early with a readable message, because the passes dereference the parameter without a
// further check.
void requireSchedulingParameter(const aps::ApsContext& context) {
  if (!context.schedulingParameter) {
    throw std::runtime_error(
        "LunMarProcessModule: the context has no scheduling parameter: run \"confLoader\" first");
  }
}

boost::shared_ptr<aps::ApsContext> passClone(const aps::ApsContext& context, const std::string& suffix) {
  requireSchedulingParameter(context);
  const boost::shared_ptr<aps::ApsContext> clone = context.clone();
  // Just the clone's dump folder changes; an empty suffix keeps the folder of the original
  // context.
  if (!suffix.empty()) clone->dumpDir = algorithm::DumpFolderSuffix::appended(context.dumpDir, suffix);
  return clone;
}

aps::DirectionEnum::Type directionOf(const aps::SchedulingParameter& parameter) {
  return parameter.scheduleDirection ? *parameter.scheduleDirection : aps::DirectionEnum::Positive;
}

// Matches by id, not by pointer, so another object with the same id counts as present; null counts
// as absent.
bool inMap(const OperationMap& backlog, const aps::Operation* operation) {
  return operation && backlog.count(operation->getId()) != 0;
}

void markNeighbours(const aps::Operation& member, bool backwards,
                    const std::unordered_set<const aps::Operation*>& group, const OperationMap& backlog) {
  const boost::shared_ptr<std::vector<aps::Operation*>>& neighbours =
      backwards ? member.getPrev4Routing() : member.getNext4Routing();
  if (!neighbours) return;
  for (aps::Operation* neighbour : *neighbours) {
    if (!neighbour) continue;
    // A neighbour becomes feedback if it is in the backlog map but outside the group. With group
    // {A, B} and B and C in the map, C becomes feedback; B, and a neighbour D found in neither,
    // become complete. The previous status is overwritten either way.
    const bool placed = !group.count(neighbour) && inMap(backlog, neighbour);
    neighbour->setStatus(placed ? aps::Operation::StatusEnum::feedback : aps::Operation::StatusEnum::complete);
  }
}

// Drops nulls and repeats by pointer and keeps the first position: A, B, null, A gives A, B.
OperationList distinctOperations(const OperationList& operations) {
  OperationList distinct;
  std::unordered_set<const aps::Operation*> listed;
  for (const boost::shared_ptr<aps::Operation>& operation : operations) {
    if (operation && listed.insert(operation.get()).second) distinct.push_back(operation);
  }
  return distinct;
}

void runPass(LunMarProcessModule::Solver& solver, aps::ApsContext& clone, const OperationList& backlog) {
  clone.backlogOperations = distinctOperations(backlog);
  solver.process(&clone);
}

std::vector<boost::shared_ptr<aps::DefaultOperationSelectStrategy::Comparator>> operationOrder(const char* json) {
  typedef std::vector<boost::shared_ptr<aps::DefaultOperationSelectStrategy::Comparator>> Comparators;
  // A null pointer with a declared type, since a bare nullptr would not tell the template which
  // map is meant.
  const std::map<std::string, std::string>* noForeignKeys = nullptr;
  return aps::RegistersManager::createObjs<Comparators>(aps::RegistersKey::OPERATION_COMPARE,
                                                        libkestrel::Str2Json(json), noForeignKeys);
}

boost::shared_ptr<aps::DefaultOperationSelectStrategy> selectionBy(const char* json) {
  const boost::shared_ptr<aps::DefaultOperationSelectStrategy> selection =
      boost::make_shared<aps::DefaultOperationSelectStrategy>();
  selection->setOpertionSortStrategys(operationOrder(json));
  return selection;
}

OwnAssignStrategies::OwnAssignStrategies(const OperationList& operations) {
  for (const boost::shared_ptr<aps::Operation>& operation : distinctOperations(operations)) {
    // The stored shared pointer keeps the operation alive until its strategy is restored.
    saved_.emplace_back(operation, operation->getAssignStrategy());
  }
}

OwnAssignStrategies::~OwnAssignStrategies() {
  for (const auto& entry : saved_) entry.first->setAssignStrategy(entry.second);
}

PlannedForwards::PlannedForwards(aps::SchedulingParameter& parameter)
    : parameter_(parameter),
      direction_(parameter.scheduleDirection),
      order_(parameter.sortStrategyForOperation),
      ranking_(parameter.sortStrategyForResource),
      placing_(parameter.assignStrategyForOperation) {
  // Runs after the initialisers above, so the saved values are those from before the switch to
  // Positive. The parameter object must outlive this one.
  parameter_.setDirection(aps::DirectionEnum::Positive);
}

PlannedForwards::~PlannedForwards() {
  parameter_.sortStrategyForOperation = order_;
  parameter_.sortStrategyForResource = ranking_;
  parameter_.assignStrategyForOperation = placing_;
  // Written straight to the field, so a direction that was unset becomes unset again, which
  // directionOf reads as Positive.
  parameter_.scheduleDirection = direction_;
  if (!direction_) return;
  // The restored strategies may have been set up for Positive in the meantime, so they are
  // initialised again with the saved direction.
  if (order_) order_->init(direction_);
  if (placing_) placing_->init(direction_);
}

void takeDownPiece(aps::Operation& piece, bool forget) {
  // Held: unassigning may drop the piece's own hold on the placement.
  if (const boost::shared_ptr<aps::OperationSchedule> schedule = piece.getSchedule()) {
    if (forget) algorithm::limit_support::forgetCarriedPieces(*schedule);
    schedule->setUnAssigned(true);
  }
  // Also runs for a piece without a placement, where the block above is skipped.
  piece.retrieve(true);
}

}  // namespace lunmar
