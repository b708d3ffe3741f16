/*
 * Checks the operations that an adjustment names as anchors, and collects the locked ones among
 * those it moves. The index is built once from a list of operations and can then serve many
 * checks; it holds plain pointers, so the operations must outlive it.
 */
#include "module/AdjustmentAnchors.h"

#include "algorithm/module/Adjustment4Operation.h"
#include "kernel/obj/Operation.h"
#include "objweave/ParseErrorException.h"

namespace algorithm {
namespace adjustment_anchors {

namespace {

void checkAnchorOf(const char* side, const boost::shared_ptr<Adjustment4Operation::Position>& position,
                   const IdIndex& index) {
  // A side without an anchor is valid and passes.
  if (!position || !position->prevOperationId) return;
  const std::string& id = *position->prevOperationId;
  // Run under the side's name, so that an error tells whether the from or the to anchor is wrong.
  objweave::bindUnderNode(side, [&] {
    const auto found = index.find(id);
    if (found == index.end()) {
      throw objweave::ParseErrorException("prevOperationId", "can not find foreign obj " + id);
    }
    // An anchor must have a placement, since the move is positioned after it.
    if (!found->second->getSchedule()) {
      throw objweave::ParseErrorException("prevOperationId", "operation " + id + " is not placed");
    }
  });
}

}  // namespace

IdIndex indexOf(const std::list<aps::Operation*>& operations) {
  IdIndex index;
  // On a duplicate id emplace keeps the first operation and ignores later ones.
  for (aps::Operation* operation : operations) index.emplace(operation->getId(), operation);
  return index;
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
