/*
 * Lets placements on tagged resources run only one at a time. The tagged resources share one list,
 * occupied, so two placements exclude each other even when they use different ones. The list stays
 * sorted and free of overlaps: increase inserts a range only where getInsertPos finds no
 * collision, and decrease removes just an exact match. testIncrease and getIllegalTimeSlot use the
 * same lookup to refuse a block and to name the range in its way.
 */
#include "algorithm/counters/ResourceLimitOneTime.h"

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include <algorithm>
#include <boost/date_time/posix_time/time_parsers.hpp>

#include "algorithm/counters/CounterTimes.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "objweave/Binder.h"

namespace algorithm {

ResourceLimitOneTime::ResourceLimitOneTime() = default;
ResourceLimitOneTime::~ResourceLimitOneTime() = default;

void ResourceLimitOneTime::setBind(objweave::Binder* binder, bool) {
  binder->bind("resourceTags", resourceTags, nullptr);
  // Deliberately not midnight: these are the times the counter has always
  // announced.
  effectiveTime = counterSpan(boost::posix_time::time_from_string("1990-01-01 01:01:01"),
                              boost::posix_time::time_from_string("9999-01-01 01:01:01"));
}

bool ResourceLimitOneTime::tagged(const std::set<std::string>& tags) const {
  for (const std::string& tag : resourceTags) {
    if (tags.count(tag)) return true;
  }
  return false;
}

bool ResourceLimitOneTime::tagged(const boost::shared_ptr<aps::CandidateResource>& candidate) const {
  return candidate && candidate->getImpl() && tagged(candidate->getImpl()->getTags());
}

// Asks about every candidate the operation could use, whereas the overload for a schedule looks
// only at the resources chosen for it. An operation can therefore pass here while its placement,
// made on untagged resources, is not limited.
bool ResourceLimitOneTime::isWorkWithThis(const aps::Operation* operation) const {
  if (!operation) return false;
  for (const boost::shared_ptr<aps::CandidateResource>& candidate : operation->getAllCandidateResources()) {
    if (tagged(candidate)) return true;
  }
  return false;
}

bool ResourceLimitOneTime::isWorkWithThis(const aps::OperationSchedule* schedule) const {
  if (!schedule || !schedule->getCandidateResources()) return false;
  // Read in place: every test and commit asks, and a copy of the candidate
  // list would cost an allocation each time.
  const aps::CandidateResources& chosen = *schedule->getCandidateResources();
  if (tagged(chosen.mainResource)) return true;
  for (const boost::shared_ptr<aps::CandidateResource>& tool : chosen.toolResources) {
    if (tagged(tool)) return true;
  }
  return false;
}

// Returns the index of the first range ending after the block begins, and whether that range also
// begins before the block ends. With 08:00-10:00 and 12:00-14:00 recorded, a block 10:00-12:00
// gives {1, false}, since touching is no overlap, and 09:00-11:00 gives {0, true}. Checking one
// range is enough because later ones begin later still.
std::pair<std::size_t, bool> ResourceLimitOneTime::getInsertPos(const Block& block) const {
  if (block.empty()) return {occupied.size(), false};
  const boost::posix_time::ptime& begin = block.beginTime();
  const auto at =
      std::upper_bound(occupied.begin(), occupied.end(), begin,
                       [](const boost::posix_time::ptime& t, const OccupyTimeRange& range) { return t < range.end; });
  const bool overlaps = at != occupied.end() && at->begin < block.endTime();
  return {static_cast<std::size_t>(at - occupied.begin()), overlaps};
}

bool ResourceLimitOneTime::testIncrease(const aps::OperationSchedule* schedule, const Block& block) const {
  return !isWorkWithThis(schedule) || !getInsertPos(block).second;
}

bool ResourceLimitOneTime::testDecrease(const aps::OperationSchedule*, const Block&) const { return true; }

bool ResourceLimitOneTime::increase(const aps::OperationSchedule* schedule, const Block& block) {
  if (block.empty() || !isWorkWithThis(schedule)) return true;
  const std::pair<std::size_t, bool> pos = getInsertPos(block);
  // Recording an overlapping range would break the order that the binary searches rely on, so it
  // is logged and left out while the commit still reports success.
  if (pos.second) {
    LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(),
                    "resourceLimitOneTime: a committed placement overlaps a recorded one from "
                        << boost::posix_time::to_simple_string(occupied[pos.first].begin) << "; not recorded");
    return true;
  }
  // The ranges before this index end no later than the block begins, and the one at it starts no
  // earlier than the block ends, so inserting here keeps the order.
  occupied.insert(occupied.begin() + pos.first, OccupyTimeRange{block.beginTime(), block.endTime()});
  return true;
}

bool ResourceLimitOneTime::decrease(const aps::OperationSchedule* schedule, const Block& block) {
  if (block.empty() || !isWorkWithThis(schedule)) return true;
  // Only the range the same placement recorded: a touching neighbour, or
  // the range of another placement this block overlaps, stays.
  const auto same =
      std::lower_bound(occupied.begin(), occupied.end(), block, [](const OccupyTimeRange& range, const Block& b) {
        return range.begin < b.beginTime() || (range.begin == b.beginTime() && range.end < b.endTime());
      });
  // The search yields the first range not ordered before the block, which may be a different one,
  // so both ends are compared before erasing.
  if (same != occupied.end() && same->begin == block.beginTime() && same->end == block.endTime()) {
    occupied.erase(same);
  }
  return true;
}

utility::TimeSlot ResourceLimitOneTime::getIllegalTimeSlot(const aps::OperationSchedule* schedule,
                                                           const Block& block) const {
  if (isWorkWithThis(schedule)) {
    const std::pair<std::size_t, bool> pos = getInsertPos(block);
    if (pos.second) return counterSlot(occupied[pos.first].begin, occupied[pos.first].end);
  }
  return counterSlot(boost::posix_time::not_a_date_time, boost::posix_time::not_a_date_time);
}

}  // namespace algorithm
