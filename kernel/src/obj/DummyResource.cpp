// Dummy resources: daily time windows expressed as one more tool resource.
#include <algorithm>
#include <string>
#include <vector>

#include <boost/assert.hpp>
#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/make_shared.hpp>

#include "kernel/kernel/ApsContext.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/TimeRange.h"
#include "kernel/obj/TimeRangeRecord.h"
#include "kernel/obj/WorkingTime.h"
#include "kernel/schedulesContainer/SchedulesContainer.h"
#include "kernel/schedulesContainer/SchedulesContainerFactory.h"

namespace aps {

namespace {

using boost::posix_time::hours;
using boost::posix_time::ptime;
using boost::posix_time::time_duration;

const time_duration kMidnight(0, 0, 0);
const time_duration kNextMidnight(24, 0, 0);

// A range that does not end after it begins runs across midnight (or, with
// equal ends, covers the whole day).
std::vector<TimeRange> splitAtMidnight(const std::vector<TimeRange>& ranges) {
  std::vector<TimeRange> out;
  for (const TimeRange& range : ranges) {
    if (range.begin < range.end) {
      out.push_back(range);
    } else {
      out.push_back(TimeRange{range.begin, kNextMidnight});
      out.push_back(TimeRange{kMidnight, range.end});
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const TimeRange& a, const TimeRange& b) { return a.begin < b.begin; });
  return out;
}

// Valid inside the ranges, invalid in the gaps. Overlapping ranges stay
// separate valid entries; the gap after a range is measured from the
// furthest end so far, so a range nested in an earlier one opens no gap
// over time the earlier one covers.
std::vector<TimeRangeRecord> dayTemplate(const std::vector<TimeRange>& sorted) {
  std::vector<TimeRangeRecord> out;
  if (sorted.empty()) return out;
  if (sorted.front().begin != kMidnight) out.push_back({"invalid", kMidnight, sorted.front().begin});
  time_duration reached = kNextMidnight;
  bool first = true;
  for (const TimeRange& range : sorted) {
    out.push_back({"valid", range.begin, range.end});
    if (!first && reached < range.begin) out.push_back({"invalid", reached, range.begin});
    reached = first ? range.end : std::max(reached, range.end);
    first = false;
  }
  if (reached < kNextMidnight) out.push_back({"invalid", reached, kNextMidnight});
  return out;
}

void horizonOf(ApsContext* context, Operation* op, ptime& begin, ptime& end) {
  if (context) {
    begin = context->beginTime();
    end = context->endTime();
    return;
  }
  begin = ptime(boost::gregorian::date(9999, 1, 1), time_duration(1, 1, 1));
  end = ptime(boost::gregorian::date(1991, 1, 1), time_duration(1, 1, 1));
  for (const auto& candidate : op->getAllCandidateResources()) {
    BOOST_ASSERT(candidate->getSolution());
    const Resource::Block& calendar = candidate->getSolution()->getResource()->availableTimes;
    BOOST_ASSERT(!calendar.empty());
    begin = std::min(begin, calendar.beginTime());
    end = std::max(end, calendar.endTime());
  }
}

}  // namespace

boost::shared_ptr<CandidateResource> Resource::genDummyResource(
    ApsContext* context, const std::vector<TimeRange>& ranges, Operation* op,
    std::set<objweave::EnumHelper<ScheduleTypeEnum>> subTaskTypes) {
  const std::vector<TimeRangeRecord> day = dayTemplate(splitAtMidnight(ranges));

  ptime begin;
  ptime end;
  horizonOf(context, op, begin, end);

  // Every date the horizon touches gets the template, the first included:
  // the operation may be placed on any of them.
  WorkingTime::Slots slots;
  if (!day.empty()) {
    boost::gregorian::date date = begin.date();
    do {
      WorkingTime::gainSlots(day, slots, ptime(date));
      date += boost::gregorian::days(1);
    } while (ptime(date) < end);
  }
  std::stable_sort(slots.begin(), slots.end(), [](const utility::TimeSlotWithEfficiency& a,
                                                  const utility::TimeSlotWithEfficiency& b) {
    if (a.begin_time_ != b.begin_time_) return a.begin_time_ < b.begin_time_;
    return a.end_time_ < b.end_time_;
  });

  auto resource = boost::make_shared<Resource>(true);
  resource->fixed_ = kernel::SchedulesContainerFactory::create(resource.get());
  resource->availableTimes = Block(std::move(slots));
  resource->getCurentSolution()->init();
  resource->resourceType = ResourceTypeEnum::toolResource;
  resource->resourceId = "dummy_" + std::to_string(index.fetch_add(1));
  resource->subTaskTypes = std::move(subTaskTypes);

  BOOST_ASSERT(!op->getMainCandidateResources().empty());
  auto impl = boost::make_shared<CandidateResourceImpl>();
  impl->resourceId = resource->resourceId;
  impl->operationOnResourceId = boost::make_shared<std::string>(resource->resourceId);
  return boost::make_shared<CandidateResource>(impl, resource);
}

boost::shared_ptr<CandidateResource> Resource::genDummyResource(ApsContext*, TimeRange range, Operation* op) {
  return genDummyResource(nullptr, std::vector<TimeRange>{range}, op,
                          {objweave::EnumHelper<ScheduleTypeEnum>(ScheduleTypeEnum::processSchedule),
                           objweave::EnumHelper<ScheduleTypeEnum>(ScheduleTypeEnum::setupSchedule),
                           objweave::EnumHelper<ScheduleTypeEnum>(ScheduleTypeEnum::cleanupSchedule)});
}

}  // namespace aps
