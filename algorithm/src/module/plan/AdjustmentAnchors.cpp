/*
 * Finds the operations a move names as its predecessors and refuses the move when one is unknown
 * or not placed. An id index comes first, built from a list, from the PlantIndex in use on the
 * thread or by a walk over the context; `check` then tests both ends of the move against it. The
 * indexes hold raw pointers, so the operations must outlive them.
 */
#include "module/plan/AdjustmentAnchors.h"

#include <vector>

#include "algorithm/module/Adjustment4Operation.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/obj/Operation.h"
#include "objweave/ParseErrorException.h"

namespace algorithm {
namespace adjustment_anchors {

namespace {

void checkAnchorOf(const char* side, const boost::shared_ptr<Adjustment4Operation::Position>& position,
                   const IdIndex& index) {
  // A side with no position, or a position with no predecessor id, names no anchor and passes.
  if (!position || !position->prevOperationId) return;
  const std::string& id = *position->prevOperationId;
  objweave::bindUnderNode(side, [&] {
    const auto found = index.find(id);
    if (found == index.end()) {
      throw objweave::ParseErrorException("prevOperationId", "can not find foreign obj " + id);
    }
    if (!found->second->getSchedule()) {
      throw objweave::ParseErrorException("prevOperationId", "operation " + id + " is not placed");
    }
  });
}

}  // namespace

IdIndex indexOf(const std::list<aps::Operation*>& operations) {
  IdIndex index;
  // `emplace` leaves an existing entry alone, which is what lets the first of equal ids win;
  // assigning through the key would let the last one win.
  for (aps::Operation* operation : operations) index.emplace(operation->getId(), operation);
  return index;
}

IdIndex indexOf(const aps::ApsContext& context, const std::set<std::string>& ids) {
  IdIndex index;
  if (ids.empty()) return index;
  if (const PlantIndex* known = IndexInUse::of(context)) {
    for (const std::string& id : ids) {
      if (aps::Operation* operation = known->find(id)) index.emplace(id, operation);
    }
    return index;
  }
  // A move asks for one or two ids: compared directly, with no tree walk
  // per operation.
  const std::vector<std::string> wanted(ids.begin(), ids.end());
  // Answers true once every wanted id is in the index, which ends the walk. With ids A and B and
  // two operations called A, the second A changes nothing: the size stays 1 of 2 and the walk goes
  // on until B turns up or the operations run out.
  const auto take = [&](aps::Operation* operation) {
    const std::string& id = operation->getId();
    for (const std::string& one : wanted) {
      if (id == one) {
        index.emplace(id, operation);
        break;
      }
    }
    return index.size() == wanted.size();
  };
  for (const boost::shared_ptr<aps::Operation>& operation : context.operations) {
    if (take(operation.get())) return index;
    for (const boost::shared_ptr<aps::Operation>& part : operation->getSplittedOperations()) {
      if (take(part.get())) return index;
    }
  }
  return index;
}

PlantIndex::PlantIndex(const aps::ApsContext& context) : context_(context), operations_(context.operations.size()) {
  for (const boost::shared_ptr<aps::Operation>& operation : context.operations) {
    byId_.emplace(operation->getId(), operation.get());
    for (const boost::shared_ptr<aps::Operation>& part : operation->getSplittedOperations()) {
      byId_.emplace(part->getId(), part.get());
    }
  }
}

aps::Operation* PlantIndex::find(const std::string& id) const {
  const auto found = byId_.find(id);
  return found == byId_.end() ? nullptr : found->second;
}

bool PlantIndex::fits(const aps::ApsContext& context) const {
  // Compares the context's address and its count of top-level operations only. Parts cut or merged
  // since do not change that count, so whoever keeps the index must make a new one after such a
  // change.
  return &context == &context_ && context.operations.size() == operations_;
}

void check(const Adjustment4Operation& move, const IdIndex& index) {
  checkAnchorOf("from", move.from, index);
  checkAnchorOf("to", move.to, index);
}

std::set<aps::Operation*> lockedNamed(const Adjustment4Operation& move) {
  std::set<aps::Operation*> named;
  for (aps::Operation* operation : move.operationIds) {
    if (operation->getStatus() == aps::Operation::StatusEnum::locked) named.insert(operation);
  }
  return named;
}

}  // namespace adjustment_anchors
}  // namespace algorithm
