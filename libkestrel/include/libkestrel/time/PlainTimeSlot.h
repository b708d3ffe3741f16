#pragma once

#include <boost/date_time/posix_time/posix_time_types.hpp>

namespace objweave {
class Binder;
}

namespace libkestrel {

// A bare interval of time with nothing attached: the unit from which a
// TimeBlock is made, and a setting that configurable classes take as a
// "timeBegin"/"timeEnd" record. It only answers how it lies against a time or
// a range; keeping slots ordered and apart is the block's business. Not the
// calendar slot of the same name: utility::TimeSlot (libkestrel/time/TimeSlot.h)
// carries capacity, validity, shift and tags for the resource timelines.
class TimeSlot {
 public:
  // Not-a-date-time in both ends, to be filled by binding.
  TimeSlot();
  TimeSlot(const boost::posix_time::ptime& begin, const boost::posix_time::ptime& end);

  static bool CompareByTimeBegin(const TimeSlot& slot, const boost::posix_time::ptime& t);
  static bool CompareByTimeEnd(const TimeSlot& slot, const boost::posix_time::ptime& t);

  // Precondition t1 <= t2; touching is no overlap.
  bool overlap(const boost::posix_time::ptime& t1, const boost::posix_time::ptime& t2) const;

  void setBind(objweave::Binder* binder, bool decoding);

  boost::posix_time::ptime time_begin;
  boost::posix_time::ptime time_end;
};

}  // namespace libkestrel
