#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <json/value.h>

namespace aps {
class Operation;
class OperationSchedule;
}  // namespace aps

namespace algorithm {

class FrozenWork;

// The plan of the few backlog operations a step places again, kept before
// it does: each one's movable pieces with the placements they hold, the
// units it places, whether it was short of units without a reason, and the
// failure reasons of it and of its pieces. For a step whose placements
// change only those operations (a chain placed again through the assign
// helper), it is PlanBeforeRegrouping's rule at the cost of their pieces
// instead of the plan's: the re-plan stands only when each of them places at
// least the units it placed and none is newly short without a reason;
// otherwise `restore` takes their pieces down and puts the kept ones back on
// their placements, with the reasons they carried. Frozen pieces are never
// touched. O(the operations' pieces) to make, to judge and to restore.
class OperationsPlanKept {
 public:
  // `operations` in backlog order, each once.
  OperationsPlanKept(const FrozenWork& frozen, const std::vector<aps::Operation*>& operations);

  // Empty when every operation kept up; otherwise what the first one lost,
  // for the log.
  std::string shortfall() const;
  void restore() const;

 private:
  struct Kept {
    aps::Operation* operation;
    double units;
    bool shortWithoutReason;
    Json::Value reasons;
  };
  struct Piece {
    boost::shared_ptr<aps::Operation> piece;
    boost::shared_ptr<aps::OperationSchedule> placement;
    Json::Value reasons;
  };

  const FrozenWork& frozen_;
  std::vector<Kept> operations_;
  std::vector<Piece> pieces_;
};

}  // namespace algorithm
