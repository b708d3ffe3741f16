#pragma once

#include <list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "module/plan/FailureReasonsKept.h"

namespace aps {
class ApsContext;
class Operation;
class OperationSchedule;
class Resource;
}  // namespace aps

namespace kernel {
struct CombinationInfo;
}

namespace algorithm {

// The plan a step found before it took the whole plan down and planned it
// again (routing combinations in place of their members first, or with no
// report to move anything): it stays the candidate. The re-plan replaces
// it only when it places at least as many units of every backlog
// operation (a member of a combination that entered counts the share of
// its units that the combination placed) and leaves no
// operation short of units without a reason that was not so before. When it
// does not, `restore` gives the plan back whole: the routing links and the
// backlog as they were, no combination record of the re-plan, every
// operation's and split piece's units, every piece back on the placement it
// held (or unplaced, with what it carried), each resource's infinity flag,
// and the failure reasons.
// O(operations + pieces) to make, to judge and to restore.
class PlanBeforeRegrouping {
 public:
  explicit PlanBeforeRegrouping(const aps::ApsContext& context);

  // Empty when the plan of `context` keeps up with the one kept; otherwise
  // what it lost, for the log.
  std::string shortfall(const aps::ApsContext& context) const;
  // Takes the re-plan down and puts the kept plan back.
  void restore(aps::ApsContext& context) const;

 private:
  struct Placed {
    aps::Operation* operation;
    double units;
    double quantity;
  };
  // A placement sized at commit holds the units its piece had then, so the
  // piece's quantity goes back with it: the re-plan may have sized the
  // piece anew, and its share of the parent decides its routing links.
  struct Piece {
    boost::shared_ptr<aps::Operation> piece;
    boost::shared_ptr<aps::OperationSchedule> placement;
    double quantity;
  };
  struct Links {
    aps::Operation* operation;
    bool hadPrev;
    std::vector<aps::Operation*> prev;
    bool hadNext;
    std::vector<aps::Operation*> next;
  };

  std::list<boost::shared_ptr<aps::Operation>> backlog_;
  std::list<boost::shared_ptr<kernel::CombinationInfo>> combinations_;
  std::vector<Placed> placed_;
  std::set<const aps::Operation*> shortWithoutReason_;
  std::vector<Piece> pieces_;
  std::vector<Links> links_;
  std::vector<std::pair<boost::shared_ptr<aps::Resource>, bool>> infinity_;
  FailureReasonsKept reasons_;
};

}  // namespace algorithm
