#pragma once

#include <string>
#include <vector>

#include "kernel/strategy/CompareStrategy.h"

namespace aps {
class Operation;
struct OperationCompareParameter;
}  // namespace aps

namespace algorithm {

// Operation-ordering rules of a glass line with a coating stage. Both look
// a short way down the routing, at the stage an operation feeds, because
// what matters on such a line is keeping the coater and the piece stores
// balanced, not the operation's own values. Neither keeps state, so the
// sort may ask them from several threads.

// "useDumoPriority": operations whose coating step has the smaller priority
// go first. An operation with no coating step ahead of it (nor being one)
// has nothing to compare, so the answer is false both ways.
class OperationCompareForDumoPriority : public aps::CompareStrategy<aps::OperationCompareParameter> {
 public:
  // The first routing successor that is a coating ("膜系") operation; else
  // the operation itself when it is one; else null.
  static const aps::Operation* getDumo(const aps::Operation* operation);

  bool natureLess(const aps::OperationCompareParameter& parameter) const override;
};

// "dumoInventoryBalance": operations whose next piece-matching stage holds
// less stock go first, so the store that runs low is fed. The stock of the
// first successor tagged with a piece tag is read live from the inventory,
// in thousands; no such successor, or no stock, gives 0.
class OperationCompareByDumoInventory : public aps::CompareStrategy<aps::OperationCompareParameter> {
 public:
  double getBalance(const aps::Operation* operation) const;

  bool natureLess(const aps::OperationCompareParameter& parameter) const override;

  // Searched in this order on each successor: a successor carrying both
  // counts as insulating-glass work.
  std::vector<std::string> pieceTags{"中空配片", "夹层配片"};
  double inventoryScale = 1000.0;
};

}  // namespace algorithm
