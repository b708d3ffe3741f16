#pragma once

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kernel/strategy/ICounter.h"

namespace aps {
class CandidateResource;
}

namespace algorithm {

// Lets at most one operation of a tagged set be processed at any moment,
// plant-wide: an operation belongs to the set when one of its chosen
// resources carries one of "resourceTags" in its operation-on-resource
// record, whatever resource it runs on. The process times recorded so far
// are kept sorted and free of overlaps (touching ranges are fine), so each
// test is one binary search: O(log n) per test, O(n) per record or removal
// in the number of recorded ranges (a move of the ranges after it). Whether
// a schedule concerns the counter is read from its chosen candidates in
// place, O(candidates), without copying them.
//
// A refused candidate is answered with the recorded range it collides
// with; every begin before that range's end collides too, so the forward
// search loses nothing by resuming there. A commit whose block overlaps a
// recorded range, and a withdrawal whose block is not exactly a recorded
// range, change nothing: the first would break the invariant, the second
// would free another placement's time.
class ResourceLimitOneTime : public kernel::ICounter {
 public:
  struct OccupyTimeRange {
    boost::posix_time::ptime begin;
    boost::posix_time::ptime end;
  };

  static const char* ClassName() { return "resourceLimitOneTime"; }

  ResourceLimitOneTime();
  ~ResourceLimitOneTime() override;

  bool increase(const aps::OperationSchedule* schedule, const Block& block) override;
  bool decrease(const aps::OperationSchedule* schedule, const Block& block) override;
  bool testIncrease(const aps::OperationSchedule* schedule, const Block& block) const override;
  bool testDecrease(const aps::OperationSchedule* schedule, const Block& block) const override;
  // The recorded range the block overlaps; not-a-date-time bounds when the
  // schedule is outside the set or overlaps nothing.
  utility::TimeSlot getIllegalTimeSlot(const aps::OperationSchedule* schedule, const Block& block) const override;
  // "resourceTags" (required); the effective time is always the same span,
  // whatever the binder.
  void setBind(objweave::Binder* binder, bool decoding) override;
  // Over every candidate of the operation, alternatives and tools included.
  bool isWorkWithThis(const aps::Operation* operation) const override;
  // Over the schedule's chosen candidates only.
  bool isWorkWithThis(const aps::OperationSchedule* schedule) const;

  // Where a range for the block belongs (the first range ending after the
  // block's begin) and whether that range overlaps the block.
  std::pair<std::size_t, bool> getInsertPos(const Block& block) const;

  const std::vector<OccupyTimeRange>& getOccupied() const { return occupied; }
  const std::vector<std::string>& getResourceTags() const { return resourceTags; }

 private:
  bool tagged(const std::set<std::string>& tags) const;
  bool tagged(const boost::shared_ptr<aps::CandidateResource>& candidate) const;

  std::vector<OccupyTimeRange> occupied;
  std::vector<std::string> resourceTags;
};

}  // namespace algorithm
