#pragma once

#include <set>
#include <string>

#include "kernel/strategy/PostProcessForSchedule.h"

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
// placed refuses the whole placement, and the chain's rollback takes back
// the successors placed before it (they are recorded for that). Successors
// run the whole chain, this step included, so a tagged successor brings
// its own successors along. Successors placed whole, by a helper that does
// not split, are taken back as well as split pieces.
//
// The helper is the foreign object "helper" its owner binds; not owned.
class ScheduleTogether : public aps::PostProcessForSchedule {
 public:
  // The foreign object "helper" and the required "operationTagsWithNext".
  void setBind(objweave::Binder* binder, bool decoding) override;
  // 0 accept, 1 refuse; never 2.
  kernel::ProcessStatus process(const Parameter& parameter) override;
  kernel::ProcessStatus assignNext(const Parameter& parameter);
  // Takes back the successors placed here, whole ones included.
  void rollback() override;

  const std::set<std::string>& getOperationTagsWithNext() const { return operationTagsWithNext_; }

 private:
  aps::IOperationAssignHelper* helper_ = nullptr;
  std::set<std::string> operationTagsWithNext_;
};

}  // namespace algorithm
