#pragma once

#include <unordered_set>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/shared_ptr.hpp>
#include <json/value.h>

#include "kernel/obj/Operation.h"
#include "kernel/obj/PlanSnapshot.h"

namespace aps {
class OperationSchedule;
}

namespace algorithm {

// Everything a trial of the adjustment engine can change, kept before the
// trial so that a rejected one leaves the plan exactly as it found it: the
// plans the sequence's operations may touch with every placement on them
// (a kernel snapshot: pieces, setups and cleanups, the neighbours'
// changeovers, frozen pieces, tool bookings, saved placements), what the
// trial counted on the operations' counters, and what the engine changes of
// an operation to re-plan it: break-limit tags (it adds `frozen`), status
// (planned reads as complete), extra earliest start, output flag, quantity,
// failure reasons, placing order and the last-placement record (its resources and process
// start, copied, since the engine edits it in place).
//
// Restoring takes nothing from the free time, so it cannot be refused: the
// engine takes work off without uncounting it, so each placement the trial
// committed is uncounted, then the snapshot puts the plans back. Cost: that
// of the kernel snapshot (linear in the schedules on the kept plans) plus
// O(s) for the sequence's s operations.
class TrialCheckpoint {
 public:
  explicit TrialCheckpoint(const std::vector<aps::Operation*>& operations);

  // Once only.
  void restore();

 private:
  struct Kept {
    aps::Operation* operation;
    std::unordered_set<utility::TimeSlot::Tag> tags;
    aps::Operation::StatusEnum::Type status;
    bool output;
    bool wrapped;
    boost::shared_ptr<boost::posix_time::ptime> extraEarliestStart;
    boost::shared_ptr<aps::IOperation::LastScheduleInfo> last;
    double quantity;
    Json::Value reasons;
    unsigned long assignedIndex;
  };
  std::vector<Kept> kept_;
  aps::PlanSnapshot plan_;
  // Each operation the snapshot keeps with the placement it held.
  std::vector<std::pair<aps::Operation*, const aps::OperationSchedule*>> placed_;
};

}  // namespace algorithm
