#pragma once

#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

namespace aps {
class Operation;
class OperationSchedule;
}  // namespace aps

namespace algorithm {

// The placements one re-placement of the work-in-process reduction took off
// the plan, kept so that the step never leaves work unplaced that it found
// placed: when the solver run that should place them again leaves any of
// them without a committed placement, every one of them goes back to the
// placement it was taken from. Everything else stood still meanwhile (the
// run places only the operations taken off), so the kept placements fit the
// plan again as they did before, and what the run did place of them is
// taken off first.
//
// A put-back operation keeps no failure reason of the failed run. Frozen
// work is never handed to this record: it is never taken off.
class TakenOffPlacements {
 public:
  // `operation` left the plan, and `placement` is what it stood on.
  void add(aps::Operation& operation, const boost::shared_ptr<aps::OperationSchedule>& placement);

  // Whether every operation taken off holds a committed placement again.
  bool allPlacedAgain() const;
  // Puts every operation back on its kept placement unless all were placed
  // again; returns whether it did.
  bool putBackUnlessAllPlaced() const;

 private:
  std::vector<std::pair<aps::Operation*, boost::shared_ptr<aps::OperationSchedule>>> taken_;
};

}  // namespace algorithm
