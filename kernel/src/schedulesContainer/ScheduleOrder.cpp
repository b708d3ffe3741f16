/*
 * Orders schedules by time and finds one in a list sorted by begin. The comparison types serve the
 * standard binary searches, between two schedules or between a schedule and a time.
 * ScheduleFinderV2 looks for the very same object, while ScheduleFinder looks for the pieces of
 * the same operation; both return the end of the range when nothing matches. They depend on the
 * list still being in order for the times its schedules have now.
 */
#include "kernel/schedulesContainer/ScheduleOrder.h"

#include <algorithm>

#include <boost/date_time/posix_time/posix_time_io.hpp>
#include <json/json.h>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "kernel/obj/Schedule.h"

namespace aps {

// Each time is asked for once: a timeline compares on every insert and
// lookup, and a placement's times are found through its pieces.
bool ScheduleCompBeginTimeLess::operator()(const Schedule* a, const Schedule* b) const {
  const boost::posix_time::ptime& aBegin = a->beginTime();
  const boost::posix_time::ptime& bBegin = b->beginTime();
  // Equal begins are ordered by end. Two schedules with both times equal are equivalent, so a
  // search alone cannot tell them apart.
  if (aBegin != bBegin) return aBegin < bBegin;
  return a->endTime() < b->endTime();
}

bool ScheduleCompEndTimeLess::operator()(const Schedule* a, const Schedule* b) const {
  const boost::posix_time::ptime& aEnd = a->endTime();
  const boost::posix_time::ptime& bEnd = b->endTime();
  if (aEnd != bEnd) return aEnd < bEnd;
  return a->beginTime() < b->beginTime();
}

// Both argument orders are provided because lower_bound() calls with the schedule first and
// upper_bound() with the time first.
bool ScheduleCompBeginTimeLessWithTime::operator()(const Schedule* s, const boost::posix_time::ptime& t) const {
  return s->beginTime() < t;
}

bool ScheduleCompBeginTimeLessWithTime::operator()(const boost::posix_time::ptime& t, const Schedule* s) const {
  return t < s->beginTime();
}

bool ScheduleCompEndTimeLessWithTime::operator()(const Schedule* s, const boost::posix_time::ptime& t) const {
  return s->endTime() < t;
}

bool ScheduleCompEndTimeLessWithTime::operator()(const boost::posix_time::ptime& t, const Schedule* s) const {
  return t < s->endTime();
}

// The binary search lands on the first schedule with these times, and the walk then compares
// addresses among the equals. It gives up at an entry that ends later than s, since s would have
// stood before it.
ScheduleFinderV2::Iterator ScheduleFinderV2::operator()(Iterator first, Iterator last, const Schedule* s) const {
  Iterator p = std::lower_bound(first, last, s, ScheduleCompBeginTimeLess());
  for (; p != last; ++p) {
    if (*p == s) return p;
    if (s->endTime() < (*p)->endTime() || p + 1 == last) return last;
  }
  return last;
}

ScheduleFinderV2::Iterator ScheduleFinderV2::operator()(std::vector<Schedule*>& schedules, const Schedule* s) const {
  return (*this)(schedules.begin(), schedules.end(), s);
}

ScheduleFinder::Iterator ScheduleFinder::operator()(Iterator first, Iterator last, const Schedule* s) const {
  Iterator p = std::lower_bound(first, last, s->beginTime(), ScheduleCompBeginTimeLessWithTime());
  for (; p != last; ++p) {
    // Matches by operation, so the result may be another piece than s. The step back covers pieces
    // that begin earlier: with pieces 8-9 and 9-12 of one operation side by side, a search for the
    // second returns the first.
    if ((*p)->getOperation() == s->getOperation()) {
      while (p != first && (*(p - 1))->getOperation() == s->getOperation()) --p;
      return p;
    }
    // Past the begin of s no match can follow in a sorted list. Both records are logged to show
    // where the search ended.
    if (s->beginTime() < (*p)->beginTime()) {
      log4cplus::Logger root = log4cplus::Logger::getRoot();
      LOG4CPLUS_INFO(root, "\n\t" << (*p)->dump().toStyledString() << "\n\t" << s->dump().toStyledString());
      LOG4CPLUS_INFO(root, "begin_time:" << s->beginTime() << " s:" << s->beginTime());
      return last;
    }
  }
  return last;
}

ScheduleFinder::Iterator ScheduleFinder::operator()(std::vector<Schedule*>& schedules, const Schedule* s) const {
  return (*this)(schedules.begin(), schedules.end(), s);
}

}  // namespace aps
