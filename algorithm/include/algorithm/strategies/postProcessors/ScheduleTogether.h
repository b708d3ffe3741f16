#pragma once

#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "kernel/strategy/PostProcessForSchedule.h"
#include "kernel/utility/CommittedAhead.h"

namespace aps {
class IOperationAssignHelper;
}

namespace algorithm {

// Places the routing successors of a tagged operation as part of its own
// placement, so that work which must follow at once is never left for a
// later, possibly distant, turn of the solver. When the placed operation
// carries one of "operationTagsWithNext", each successor with quantity left
// and status "complete" goes through the owning assign helper at once,
// marked as placed inside another placement; one successor that cannot be
// placed refuses the whole placement: the pieces of that successor placed
// before the refusal are taken back at once, and the chain's rollback takes
// back the successors placed before it (they are recorded for that) and the
// tagged placement itself. Successors run the whole chain, this step
// included, so a tagged successor brings its own successors along.
// Successors placed whole, by a helper that does not split, are taken back
// as well as split pieces; pieces a successor held before the placement
// (frozen work, earlier placements) stay where they are.
//
// The tagged placement goes on the plan before any successor is placed
// (the chain's commit step then leaves it as it is): a successor must
// follow it, and must not take its time on a shared resource. One the plans
// refuse is refused before any successor is placed.
//
// The helper is the foreign object "helper" its owner binds; not owned.
class ScheduleTogether : public aps::PostProcessForSchedule {
 public:
  // The foreign object "helper" and the required "operationTagsWithNext".
  void setBind(objweave::Binder* binder, bool decoding) override;
  // 0 accept, 1 refuse; never 2.
  kernel::ProcessStatus process(const Parameter& parameter) override;
  kernel::ProcessStatus assignNext(const Parameter& parameter);
  // Takes back the successors placed here, whole ones included, and the
  // tagged placement committed here.
  void rollback() override;
  void makeEffective() override;

  const std::set<std::string>& getOperationTagsWithNext() const { return operationTagsWithNext_; }

 private:
  aps::IOperationAssignHelper* helper_ = nullptr;
  std::set<std::string> operationTagsWithNext_;
  kernel::CommittedAhead ahead_;
  // Pieces taken back from a refused successor, kept alive until the chain
  // commits: what the runs committed ahead may still name them.
  std::vector<boost::shared_ptr<aps::Operation>> takenBack_;
  // Each successor placed here, with the pieces it held before: a rollback
  // takes back only what the placement made, never work the successor held
  // already (frozen work above all).
  struct Placed {
    aps::Operation* operation;
    std::vector<boost::shared_ptr<aps::Operation>> before;
  };
  std::vector<Placed> placed_;
};

}  // namespace algorithm
