#pragma once

#include <boost/date_time/posix_time/posix_time.hpp>

#include "libkestrel/time/TimeBlockV2.h"
#include "libkestrel/time/TimeSlotWithEfficiency.h"

namespace benchmarks {

typedef utility::TimeBlockV2<utility::TimeSlotWithEfficiency> FreeBlock;

// A gap-free calendar of `slots` slots from 2026-01-01 06:00, as calendars
// are after loading: 8 working hours, then 4 non-working hours, and again.
inline FreeBlock alternatingCalendar(int slots) {
  FreeBlock block;
  boost::posix_time::ptime at(boost::gregorian::date(2026, 1, 1), boost::posix_time::hours(6));
  for (int i = 0; i < slots; ++i) {
    utility::TimeSlotWithEfficiency slot;
    slot.valid = i % 2 == 0;
    slot.begin_time_ = at;
    at += slot.valid ? boost::posix_time::hours(8) : boost::posix_time::hours(4);
    slot.end_time_ = at;
    block.time_slots_.push_back(slot);
  }
  return block;
}

}  // namespace benchmarks
