#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/strategy/ICounter.h"

namespace kernel {

// Limits how many runs may be placed on one resource within each of its
// shifts, optionally counting only runs whose process part is long. The
// shifts are not configured here: they are the named shifts of the
// resource's own calendar, read once when the counter is bound, so the
// counter follows the calendar it guards. Consecutive slots of one shift
// (also across unnamed slots between them) form one window; a shift that
// comes back after another opens a new one. The effective time spans the
// windows; without any named shift there is none and the manager drops the
// counter.
//
// A placement counts in every window it touches, including a window that
// ends exactly where it begins: a run starting at a shift change belongs to
// both shifts. Placements on another main resource, or shorter than
// "maxProcessDur", are not counted at all: every test answers yes and
// nothing changes. A window's count never goes below zero: taking back a
// placement from a window that holds none is refused as a whole.
class ShiftCounter : public ICounter {
 public:
  struct ShiftCounterData {
    boost::posix_time::ptime begin;
    boost::posix_time::ptime end;
    std::string shift;
    std::uint64_t maxCount = 0;
    std::uint64_t count = 0;
  };

  ShiftCounter();
  ~ShiftCounter() override;

  bool increase(const aps::OperationSchedule* schedule, const Block& block) override;
  bool decrease(const aps::OperationSchedule* schedule, const Block& block) override;
  bool testIncrease(const aps::OperationSchedule* schedule, const Block& block) const override;
  bool testDecrease(const aps::OperationSchedule* schedule, const Block& block) const override;
  // The first touched window that is full; not-a-date-time bounds when none.
  utility::TimeSlot getIllegalTimeSlot(const aps::OperationSchedule* schedule, const Block& block) const override;
  // "resource" (an id resolved through the binder's resource table,
  // required), "maxCount" (required), "maxProcessDur" (optional); decoding
  // builds the windows from the resource's calendar. Encoding writes the id
  // and the windows' limit back.
  void setBind(objweave::Binder* binder, bool decoding) override;
  // True without a resource; otherwise whether any candidate of the
  // operation, main or tool, is that resource.
  bool isWorkWithThis(const aps::Operation* operation) const override;

  std::vector<ShiftCounterData> windows;
  boost::shared_ptr<std::string> resource;
  boost::shared_ptr<boost::posix_time::time_duration> maxProcessDur;

 private:
  // Whether the placement is one this counter counts at all.
  bool counts(const aps::OperationSchedule* schedule) const;
  // The windows the block touches, as [first, last) indexes.
  std::pair<std::size_t, std::size_t> touched(const Block& block) const;
};

}  // namespace kernel
