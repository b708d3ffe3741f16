#pragma once

#include <boost/date_time/posix_time/posix_time_types.hpp>

namespace objweave {
class Binder;
}

namespace aps {

// A stretch of a day, measured from midnight, that repeats on every day:
// the form in which records restrict work to daily windows.
struct TimeRange {
  boost::posix_time::time_duration begin;
  boost::posix_time::time_duration end;

  // "beginTime" and "endTime", both required duration texts.
  void setBind(objweave::Binder* binder, bool decoding);
};

}  // namespace aps
