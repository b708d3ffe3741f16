/*
 * Finds the counters whose effective time overlaps a placement, and the first of them that refuses
 * it. Both searches reject unusable times, skip the counters that have already ended by binary
 * search, then test the rest one by one.
 */
#include "kernel/strategy/CounterSelection.h"

#include <algorithm>

namespace kernel {

namespace {

typedef std::vector<boost::shared_ptr<ICounter>> Counters;

// The first counter that may still concern a placement beginning at `begin`.
Counters::const_iterator firstNotEndedBy(const Counters& counters, const boost::posix_time::ptime& begin) {
  // The binary search needs the ended counters to come first. With ends at 8:00, 10:00 and 12:00
  // and a begin of 10:00, it lands on the third. A null or empty counter counts as not ended.
  return std::partition_point(counters.begin(), counters.end(), [&](const boost::shared_ptr<ICounter>& counter) {
    return counter && !counter->effectiveTime.empty() && counter->effectiveTime.endTime() <= begin;
  });
}

bool concerns(const ICounter* counter, const boost::posix_time::ptime& begin, const boost::posix_time::ptime& end) {
  if (!counter || counter->effectiveTime.empty()) return false;
  // Touching is not overlapping: a counter from 8:00 to 10:00 does not concern a placement from
  // 10:00 to 12:00.
  return counter->effectiveTime.endTime() > begin && counter->effectiveTime.beginTime() < end;
}

bool usable(const boost::posix_time::ptime& begin, const boost::posix_time::ptime& end) {
  return !begin.is_not_a_date_time() && !end.is_not_a_date_time() && begin <= end;
}

}  // namespace

ICounter::Block counterBlock(const boost::posix_time::ptime& begin, const boost::posix_time::ptime& end) {
  return ICounter::Block(begin, end, 1);
}

std::vector<ICounter*> countersOver(const Counters& counters, const boost::posix_time::ptime& begin,
                                    const boost::posix_time::ptime& end) {
  // The raw pointers stay owned by the counters passed in.
  std::vector<ICounter*> found;
  if (!usable(begin, end)) return found;
  for (auto it = firstNotEndedBy(counters, begin); it != counters.end(); ++it) {
    if (concerns(it->get(), begin, end)) found.push_back(it->get());
  }
  return found;
}

boost::shared_ptr<ICounter> firstIllegalCounter(const Counters& counters, const aps::OperationSchedule* candidate,
                                                const boost::posix_time::ptime& begin,
                                                const boost::posix_time::ptime& end) {
  if (!usable(begin, end)) return {};
  auto it = firstNotEndedBy(counters, begin);
  if (it == counters.end()) return {};
  const ICounter::Block block = counterBlock(begin, end);
  for (; it != counters.end(); ++it) {
    // An empty result means that no concerned counter refused the block.
    if (concerns(it->get(), begin, end) && !(*it)->testIncrease(candidate, block)) return *it;
  }
  return {};
}

}  // namespace kernel
