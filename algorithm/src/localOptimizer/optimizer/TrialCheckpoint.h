#pragma once

#include <unordered_set>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/obj/Operation.h"

namespace algorithm {

// What the adjustment engine changes of an operation to re-plan it, besides
// its schedule: break-limit tags (it adds `frozen`), status (planned reads as
// complete), extra earliest start, output flag and the last-placement record
// (its resources and process start). A rejected trial gives these back, so
// it leaves no operation freer to move, or later bounded, than before. The
// last-placement record is copied, since the engine edits it in place.
class TrialCheckpoint {
 public:
  explicit TrialCheckpoint(const std::vector<aps::Operation*>& operations);

  void restore() const;

 private:
  struct Kept {
    aps::Operation* operation;
    std::unordered_set<utility::TimeSlot::Tag> tags;
    aps::Operation::StatusEnum::Type status;
    bool output;
    bool wrapped;
    boost::shared_ptr<boost::posix_time::ptime> extraEarliestStart;
    boost::shared_ptr<aps::IOperation::LastScheduleInfo> last;
  };
  std::vector<Kept> kept_;
};

}  // namespace algorithm
