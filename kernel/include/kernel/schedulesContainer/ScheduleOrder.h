#pragma once

#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>

namespace aps {

class Schedule;

// The orders in which timelines keep their schedules, and the two finders
// that locate a schedule in a vector sorted that way. Timelines sort by begin
// then end; the parallel timeline's forward conflict scan needs the end order.
// All of them are stateless, so one instance may serve every thread.
struct ScheduleCompBeginTimeLess {
  bool operator()(const Schedule* a, const Schedule* b) const;
};

struct ScheduleCompEndTimeLess {
  bool operator()(const Schedule* a, const Schedule* b) const;
};

struct ScheduleCompBeginTimeLessWithTime {
  bool operator()(const Schedule* s, const boost::posix_time::ptime& t) const;
  bool operator()(const boost::posix_time::ptime& t, const Schedule* s) const;
};

struct ScheduleCompEndTimeLessWithTime {
  bool operator()(const Schedule* s, const boost::posix_time::ptime& t) const;
  bool operator()(const boost::posix_time::ptime& t, const Schedule* s) const;
};

// Finds the very pointer in a vector sorted by begin then end. Schedules with
// the same times stand together from the lower bound on, so the scan past it
// stops as soon as it reaches a schedule that ends later than the one sought.
// "Not found" is the range's end.
struct ScheduleFinderV2 {
  typedef std::vector<Schedule*>::iterator Iterator;
  Iterator operator()(Iterator first, Iterator last, const Schedule* s) const;
  Iterator operator()(std::vector<Schedule*>& schedules, const Schedule* s) const;
};

// Finds a schedule of the same operation as s in a vector sorted by begin:
// the first one at or after s's begin, moved back to the earliest of the
// operation's schedules standing directly before it. Reaching a schedule that
// begins later without a match is logged, because callers ask only for
// operations they know to be on the timeline.
struct ScheduleFinder {
  typedef std::vector<Schedule*>::iterator Iterator;
  Iterator operator()(Iterator first, Iterator last, const Schedule* s) const;
  Iterator operator()(std::vector<Schedule*>& schedules, const Schedule* s) const;
};

}  // namespace aps
