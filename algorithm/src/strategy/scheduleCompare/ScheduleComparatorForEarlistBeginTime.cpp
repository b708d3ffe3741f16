/*
 * Ranks two candidates by begin time: 0 puts the first ahead, 1 the second, and 2 leaves them
 * tied. A placeholder as the first candidate ties before anything else is looked at.
 */
#include "algorithm/strategy/scheduleCompare/ScheduleComparatorForEarlistBeginTime.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "kernel/obj/OperationSchedule.h"

namespace algorithm {

int ScheduleComparatorForEarlistBeginTime::compare(const aps::ScheduleComparatorParameter& parameter) const {
  if (parameter.first && parameter.first->isPlaceholder()) return 2;
  if (!parameter.second) return 0;
  if (!parameter.first) return 2;
  // Negative when the first begins earlier: 08:00:00 against 08:00:01 gives minus one second and
  // so 0, while 0.9 seconds apart gives 2.
  const boost::posix_time::time_duration d = parameter.first->beginTime() - parameter.second->beginTime();
  if (d.is_not_a_date_time()) return 1;
  // Less than a whole second apart is the same begin.
  if (d > boost::posix_time::microseconds(999999)) return 1;
  if (d < boost::posix_time::microseconds(-999999)) return 0;
  return 2;
}

}  // namespace algorithm
