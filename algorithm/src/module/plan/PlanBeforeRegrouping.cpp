/*
 * Keeps a snapshot of a plan, judges a re-plan made on the same live objects against it, and can
 * write the snapshot back. The constructor records what a re-plan may change: the backlog and
 * combination lists, quantities, placements of movable pieces, routing links, infinity flags and
 * failure reasons. shortfall reads without changing anything; restore takes down what stands now
 * before it reinstates the kept state. Pieces that FrozenWork does not report as movable are
 * neither recorded nor taken down.
 */
#include "module/plan/PlanBeforeRegrouping.h"

#include <map>
#include <sstream>
#include <unordered_set>

#include <boost/make_shared.hpp>

#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/CombinationInfo.h"
#include "kernel/obj/CombinationOperation.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Solution.h"
#include "module/plan/FrozenWork.h"
#include "module/plan/PlacedBacklog.h"
#include "module/plan/SplitPieceTakeDown.h"

namespace algorithm {

namespace {

// Slack for comparing sums of doubles, and also the quantity a combination must exceed before
// shortfall divides by it.
constexpr double kUnitTolerance = 1e-9;

}  // namespace

PlanBeforeRegrouping::PlanBeforeRegrouping(const aps::ApsContext& context)
    : backlog_(context.backlogOperations), combinations_(context.combinationInfos), reasons_(context) {
  const FrozenWork frozen(context);
  // A piece that stands for steps of several operations (a linked line
  // placed as one group) is a piece of each of them: kept once.
  std::unordered_set<const aps::Operation*> listed;
  for (aps::Operation* operation : distinctBacklog(context)) {
    placed_.push_back(Placed{operation, placedQuantity(*operation), operation->getQuantity()});
    // Remembered so that shortfall does not charge the re-plan with a gap that was there before
    // it.
    if (shortWithoutReason(*operation)) shortWithoutReason_.insert(operation);
    for (aps::Operation* piece : frozen.movablePieces(*operation)) {
      if (!listed.insert(piece).second) continue;
      // The shared pointer keeps the piece alive even if the re-plan drops it from its parent. The
      // placement is shared, not copied, so restore works with the same schedule object.
      pieces_.push_back(Piece{piece->shared_from_this(),
                              holdsPlacement(*piece) ? piece->getSchedule() : boost::shared_ptr<aps::OperationSchedule>(),
                              piece->getQuantity()});
    }
  }
  // Routing puts a combination in place of its members among the links of
  // their neighbours: input operations, or combinations of earlier records.
  std::vector<aps::Operation*> routed;
  for (const boost::shared_ptr<aps::Operation>& operation : context.operations) {
    if (operation && operation->getType() != aps::Operation::SUB_OPERATION) routed.push_back(operation.get());
  }
  for (const boost::shared_ptr<kernel::CombinationInfo>& record : context.combinationInfos) {
    if (record && record->combinationOperation) routed.push_back(record->combinationOperation.get());
  }
  for (aps::Operation* operation : routed) {
    // The two flags tell a missing neighbour list from an empty one, which the copied vectors
    // alone cannot.
    Links links{operation, false, {}, false, {}};
    if (const boost::shared_ptr<std::vector<aps::Operation*>>& prevs = operation->getPrev4Routing()) {
      links.hadPrev = true;
      links.prev = *prevs;
    }
    if (const boost::shared_ptr<std::vector<aps::Operation*>>& nexts = operation->getNext4Routing()) {
      links.hadNext = true;
      links.next = *nexts;
    }
    links_.push_back(std::move(links));
  }
  for (const boost::shared_ptr<aps::Resource>& resource : context.resources) {
    if (resource) infinity_.emplace_back(resource, resource->isInfinity());
  }
}

// Checks units first and reasons second, and returns at the first loss, so the text names one
// operation even when several fell behind.
std::string PlanBeforeRegrouping::shortfall(const aps::ApsContext& context) const {
  // A member that left the backlog for a combination makes its units
  // through the combination.
  std::map<const aps::Operation*, const aps::Operation*> combinationOf;
  for (const boost::shared_ptr<kernel::CombinationInfo>& record : context.combinationInfos) {
    if (!record || !record->combinationOperation) continue;
    for (const aps::Operation* member : record->combinationOperation->getOperations()) {
      // emplace keeps the first entry, so a member found in two records counts with the earlier
      // one. The parent is keyed as well, because placed_ holds backlog operations while a member
      // may be a piece of one. A member without a parent adds a null key, which is never looked
      // up.
      combinationOf.emplace(member, record->combinationOperation.get());
      combinationOf.emplace(member->getParentOperationPtr().get(), record->combinationOperation.get());
    }
  }
  const std::vector<aps::Operation*> backlog = distinctBacklog(context);
  const std::unordered_set<const aps::Operation*> listed(backlog.begin(), backlog.end());
  std::ostringstream lost;
  for (const Placed& before : placed_) {
    double units = placedQuantity(*before.operation);
    const auto combination = combinationOf.find(before.operation);
    // An operation still in the backlog is counted by its own pieces, even when a combination
    // names it.
    if (!listed.count(before.operation) && combination != combinationOf.end() &&
        combination->second->getQuantity() > kUnitTolerance) {
      // A member of 40 units in a combination of 100 that placed 50 counts 40 * 50 / 100 = 20
      // units. Had it placed 30 before, that is a loss.
      units = before.operation->getQuantity() * placedQuantity(*combination->second) /
              combination->second->getQuantity();
    }
    if (units + kUnitTolerance < before.units) {
      lost << before.operation->getId() << " places " << units << " of the " << before.units << " units it placed";
      return lost.str();
    }
  }
  // Walks the re-plan's backlog, not the kept one, so a combination that entered it must give a
  // reason too.
  for (const aps::Operation* operation : backlog) {
    if (shortWithoutReason_.count(operation) || !shortWithoutReason(*operation)) continue;
    lost << operation->getId() << " is left short of units without a reason";
    return lost.str();
  }
  return std::string();
}

void PlanBeforeRegrouping::restore(aps::ApsContext& context) const {
  const FrozenWork frozen(context);
  std::vector<aps::Operation*> operations = distinctBacklog(context);
  // The kept backlog is added because members may have left the present one, while combinations of
  // the re-plan may stand in the present one alone. The seen set below drops the overlap.
  for (const boost::shared_ptr<aps::Operation>& operation : backlog_) operations.push_back(operation.get());
  std::unordered_set<const aps::Operation*> seen;
  for (aps::Operation* operation : operations) {
    if (!operation || !seen.insert(operation).second) continue;
    // All take-downs finish before the first piece goes back, so a kept placement does not return
    // to a resource where movable re-plan work still sits.
    for (aps::Operation* piece : frozen.movablePieces(*operation)) takeDownSplitPiece(*piece);
  }
  for (const auto& kept : infinity_) kept.first->setIsInfinity(kept.second);
  for (const Links& links : links_) {
    // Writes into an existing list in place, so a list that was absent before and exists now ends
    // up empty. It returns true when a list existed before but is gone now, and the caller then
    // makes a new one.
    const auto giveBack = [](const boost::shared_ptr<std::vector<aps::Operation*>>& current, bool had,
                             const std::vector<aps::Operation*>& neighbours) {
      if (current) *current = neighbours;
      return had && !current;
    };
    if (giveBack(links.operation->getPrev4Routing(), links.hadPrev, links.prev)) {
      links.operation->setPrev4Routings(boost::make_shared<std::vector<aps::Operation*>>(links.prev));
    }
    if (giveBack(links.operation->getNext4Routing(), links.hadNext, links.next)) {
      links.operation->setNext4Routings(boost::make_shared<std::vector<aps::Operation*>>(links.next));
    }
  }
  context.backlogOperations = backlog_;
  context.combinationInfos = combinations_;
  for (const Placed& kept : placed_) {
    if (kept.operation->getQuantity() != kept.quantity) kept.operation->setQuantity(kept.quantity);
  }
  for (const Piece& kept : pieces_) {
    if (kept.piece->getQuantity() != kept.quantity) kept.piece->setQuantity(kept.quantity);
    // Must come before putBackSplitPiece, which assigns whatever schedule the piece holds at that
    // moment.
    if (kept.placement && kept.piece->getSchedule() != kept.placement) kept.piece->setSchedule(kept.placement);
    putBackSplitPiece(*kept.piece);
  }
  // Left until last, so that no other step of the restore runs after the reasons are back.
  reasons_.giveBack();
}

}  // namespace algorithm
