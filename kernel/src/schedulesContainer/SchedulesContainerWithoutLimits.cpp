/*
 * Keeps a resource's schedules sorted by begin and then end time, and finds times for new ones in
 * a free block handed in by the caller. The queries gather what they need from the schedule, its
 * operation and the resource, and leave the search to the free block without looking at the list.
 * Each entry keeps its own copy of the schedule's times, so a schedule must leave the list before
 * its times change, or be changed through preprocess. Methods that change the list mark the flat
 * vector behind getSchedules as out of date.
 */
#include "kernel/schedulesContainer/SchedulesContainerWithoutLimits.h"

#include <algorithm>
#include <iterator>

#include <boost/assert.hpp>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/ScheduleTypeEnum.h"
#include "libkestrel/time/MinDurInfo.h"

namespace kernel {

namespace {

typedef SchedulesContainerWithoutLimits::List List;

// A position in the list, not a copy: the list must outlive the node, and the entry it stands on
// must not be removed while the node is in use.
class NodeImpl : public SchedulesContainer::Node {
 public:
  NodeImpl(const List* schedules, List::const_iterator at) : schedules_(schedules), cur_pos_(at) {}

  std::unique_ptr<Node> next() const override {
    if (cur_pos_ == schedules_->end() || std::next(cur_pos_) == schedules_->end()) return nullptr;
    return std::unique_ptr<Node>(new NodeImpl(schedules_, std::next(cur_pos_)));
  }
  std::unique_ptr<Node> prev() const override {
    // From the end position this steps back to the last entry; in an empty list begin equals end,
    // so it gives null.
    if (cur_pos_ == schedules_->begin()) return nullptr;
    return std::unique_ptr<Node>(new NodeImpl(schedules_, std::prev(cur_pos_)));
  }
  aps::Schedule* get() const override {
    BOOST_ASSERT(cur_pos_ != schedules_->end());
    return cur_pos_->schedule;
  }
  bool isEnd() const override { return cur_pos_ == schedules_->end(); }

 private:
  const List* schedules_;
  List::const_iterator cur_pos_;
};

// A piece shorter than its duration holds the share of units its time
// holds. That share means something only where the main resource's rule
// counts time per unit: a rule of a fixed duration alone makes its units in
// that whole time, so a shorter piece of it would make a fraction of them,
// and its rest would follow as ever smaller pieces of the same length.
bool scalesWithUnits(const aps::Schedule& schedule) {
  const boost::shared_ptr<aps::OperationSchedule> owner = schedule.getOperationSchedule();
  if (!owner || !owner->getCandidateResources()) return true;
  const boost::shared_ptr<aps::CandidateResource>& main = owner->getCandidateResources()->mainResource;
  if (!main || !main->getImpl()) return true;
  return main->getImpl()->processDuration.taskDurationEffective.is_initialized();
}

// What a query needs to know of the schedule, its operation and the
// resource before it hands the search to the free block.
struct Query {
  boost::posix_time::time_duration dur;
  unsigned long count;
  boost::shared_ptr<utility::MinDurInfo> minDur;
  SchedulesContainer::Block::Tags tags;
  bool effective;
};

Query queryOf(const aps::Resource& resource, const aps::Schedule& schedule) {
  Query q;
  q.dur = schedule.getDur();
  q.count = resource.getCount(schedule);
  const aps::Operation* op = schedule.getOperation();
  const bool process = schedule.type() == aps::ScheduleTypeEnum::processSchedule;
  // The resource's own setting counts only for process pieces on a furnace, while the operation's
  // setting below counts for schedules of any type.
  bool shiftBeginOnly = resource.theWayToGetTimeBlock == aps::TheWayToGetTimeBlockEnum::shiftBeginTime && process &&
                        resource.getType() == aps::Resource::FURNACE;
  if (op) {
    if (!process || scalesWithUnits(schedule)) q.minDur = op->getMinProcessDur();
    q.tags.tags = op->getBreakLimitTags();
    shiftBeginOnly = shiftBeginOnly || op->getTheWayToGetTimeBlock() == aps::TheWayToGetTimeBlockEnum::shiftBeginTime;
  }
  q.tags.shiftBeginOnly = shiftBeginOnly;
  q.effective = resource.variableWorkingHours && process;
  return q;
}

// Covering the time is not enough where the resource counts units (a summed
// limit, several tasks at once): each free slot the wanted time meets must
// still offer the units the schedule takes, as the commit will ask.
bool offersUnits(const SchedulesContainer::Block& free, const SchedulesContainer::Block& asked,
                 const std::unordered_set<utility::TimeSlot::Tag>& tags) {
  auto from = free.time_slots_.begin();
  for (const auto& wanted : asked.time_slots_) {
    if (wanted.blockCount == 0 || !wanted.isValid(tags) || wanted.locked) continue;
    // Finds the first free slot that ends after the wanted begin. The inner loop does not move
    // from, since one free slot may also meet the next wanted slot.
    from = std::upper_bound(from, free.time_slots_.end(), wanted.begin_time_,
                            [](const boost::posix_time::ptime& t, const utility::TimeSlotWithEfficiency& slot) {
                              return t < slot.end_time_;
                            });
    for (auto it = from; it != free.time_slots_.end() && it->begin_time_ < wanted.end_time_; ++it) {
      if (it->blockCount < wanted.blockCount) return false;
    }
  }
  return true;
}

}  // namespace

SchedulesContainerWithoutLimits::SchedulesContainerWithoutLimits(const aps::Resource* resource)
    : resource_(resource) {}

SchedulesContainerWithoutLimits::~SchedulesContainerWithoutLimits() = default;

bool SchedulesContainerWithoutLimits::isBlockAvailable(const Block& free, const Block& wanted,
                                                       const aps::Schedule* schedule) const {
  Block asked(wanted);
  const unsigned long units = resource_->getCount(*schedule);
  // The units come from the schedule itself, whatever counts the wanted block carried; working on
  // a copy leaves the caller's block as it was.
  for (auto& slot : asked.time_slots_) slot.blockCount = units;
  std::unordered_set<utility::TimeSlot::Tag> tags;
  if (schedule->getOperation()) tags = schedule->getOperation()->getBreakLimitTags();
  if (!free.isAvailable(asked, Block::Tags(tags, false))) return false;
  if (!offersUnits(free, asked, tags)) return false;
  // The piece takes its units from its begin to its end, through the
  // non-working and frozen time inside it too: so does the commit.
  return asked.empty() || aps::Solution::holds(free, asked.beginTime(), asked.endTime(), units);
}

// Effective is chosen only for process pieces on a resource with variable working hours; the three
// queries after this one pick in the same way.
SchedulesContainer::Block SchedulesContainerWithoutLimits::getNextTimeBlock(const boost::posix_time::ptime& t,
                                                                 const Block& free,
                                                                 const aps::Schedule* schedule) const {
  const Query q = queryOf(*resource_, *schedule);
  if (q.effective) return free.getNextBlock<Block::Effective>(t, q.dur, q.count, q.minDur, q.tags);
  return free.getNextBlock<Block::Calendar>(t, q.dur, q.count, q.minDur, q.tags);
}

SchedulesContainer::Block SchedulesContainerWithoutLimits::getPrevTimeBlock(const boost::posix_time::ptime& t,
                                                                 const Block& free,
                                                                 const aps::Schedule* schedule) const {
  const Query q = queryOf(*resource_, *schedule);
  if (q.effective) return free.getPrevBlock<Block::Effective>(t, q.dur, q.count, q.minDur, q.tags);
  return free.getPrevBlock<Block::Calendar>(t, q.dur, q.count, q.minDur, q.tags);
}

SchedulesContainer::Block SchedulesContainerWithoutLimits::getTimeBlockByBegin(const boost::posix_time::ptime& t,
                                                                 const Block& free,
                                                                 const aps::Schedule* schedule) const {
  const Query q = queryOf(*resource_, *schedule);
  if (q.effective) return free.getBlockDurByBegin<Block::Effective>(t, q.dur, q.count, q.minDur, q.tags);
  return free.getBlockDurByBegin<Block::Calendar>(t, q.dur, q.count, q.minDur, q.tags);
}

SchedulesContainer::Block SchedulesContainerWithoutLimits::getTimeBlockByEnd(const boost::posix_time::ptime& t,
                                                                 const Block& free,
                                                                 const aps::Schedule* schedule) const {
  const Query q = queryOf(*resource_, *schedule);
  if (q.effective) return free.getBlockDurByEnd<Block::Effective>(t, q.dur, q.count, q.minDur, q.tags);
  return free.getBlockDurByEnd<Block::Calendar>(t, q.dur, q.count, q.minDur, q.tags);
}

// The times are read once, here. Sorting and searching use these copies, so they have to match the
// schedule for as long as it is listed.
SchedulesContainerWithoutLimits::Listed::Listed(aps::Schedule* listed)
    : schedule(listed), begin(listed->beginTime()), end(listed->endTime()) {}

namespace {
// Checks that a listed schedule still has the times it was listed with, in
// debug builds only: asserts stay on in optimised builds, and reading the
// schedule is what the kept times save.
inline void checkCurrent([[maybe_unused]] const SchedulesContainerWithoutLimits::Listed& listed) {
#ifndef NDEBUG
  BOOST_ASSERT_MSG(listed.begin == listed.schedule->beginTime() && listed.end == listed.schedule->endTime(),
                   "a listed schedule's times changed while it was listed");
#endif
}
}  // namespace

// Two schedules with the same begin and end are equivalent in this order, so finding one
// particular schedule also needs a comparison of pointers.
bool SchedulesContainerWithoutLimits::ListOrder::operator()(const Listed& a, const Listed& b) const {
  checkCurrent(a);
  checkCurrent(b);
  if (a.begin != b.begin) return a.begin < b.begin;
  return a.end < b.end;
}

// This overload and the next let the list be searched by a bare time. Only begins count:
// lower_bound with 10:00 gives the first entry that begins at or after 10:00, upper_bound the
// first that begins after it.
bool SchedulesContainerWithoutLimits::ListOrder::operator()(const Listed& a, const boost::posix_time::ptime& t) const {
  return a.begin < t;
}

bool SchedulesContainerWithoutLimits::ListOrder::operator()(const boost::posix_time::ptime& t, const Listed& b) const {
  return t < b.begin;
}

bool SchedulesContainerWithoutLimits::removeSchedule(aps::Schedule* schedule) {
  // From the first schedule not before it, through those that end no later.
  const auto end = schedules_.end();
  // Built from the schedule's present times, which must still be those it was listed with, or the
  // search starts in the wrong place.
  const Listed sought(schedule);
  for (auto it = schedules_.lower_bound(sought); it != end; ++it) {
    if (it->schedule == schedule) {
      checkCurrent(*it);
      schedules_.erase(it);
      laidOutCurrent_ = false;
      return true;
    }
    // For a schedule from 08:00 to 10:00, another entry with the same times is passed over, while
    // one from 08:00 to 12:00 ends the search.
    if (sought.end < it->end || std::next(it) == end) return false;
  }
  return false;
}

bool SchedulesContainerWithoutLimits::holds(aps::Schedule* schedule) const {
  const auto same = schedules_.equal_range(Listed(schedule));
  for (auto it = same.first; it != same.second; ++it) {
    if (it->schedule == schedule) return true;
  }
  return false;
}

bool SchedulesContainerWithoutLimits::isEmpty() const { return schedules_.empty(); }

bool SchedulesContainerWithoutLimits::lists(const aps::Schedule* schedule) const {
  // The cast is needed because Listed keeps a non-const pointer; the schedule is only read.
  return holds(const_cast<aps::Schedule*>(schedule));
}

std::unique_ptr<SchedulesContainer::Node> SchedulesContainerWithoutLimits::addSchedule(aps::Schedule* schedule) {
  // Inserted right before the first schedule that is not before it.
  const Listed listed(schedule);
  // A new entry goes before those with the same times: A and then B, both from 08:00 to 09:00, are
  // listed as B, A.
  const auto it = schedules_.insert(schedules_.lower_bound(listed), listed);
  laidOutCurrent_ = false;
  return std::unique_ptr<Node>(new NodeImpl(&schedules_, it));
}

void SchedulesContainerWithoutLimits::clear() {
  schedules_.clear();
  laidOutCurrent_ = false;
}

void SchedulesContainerWithoutLimits::copyListTo(SchedulesContainerWithoutLimits& copy) const {
  // Entries are copied with their kept times; the flat vector is not, so the copy builds its own
  // when first asked.
  copy.schedules_ = schedules_;
  copy.laidOutCurrent_ = false;
}

std::unique_ptr<SchedulesContainer> SchedulesContainerWithoutLimits::clone() const {
  std::unique_ptr<SchedulesContainerWithoutLimits> copy(new SchedulesContainerWithoutLimits(resource_));
  copyListTo(*copy);
  return copy;
}

// The vector is rebuilt only if the list has changed since the last call. The lock serves several
// readers at once; methods that change the list do not take it, so they must not run alongside
// readers.
const std::vector<aps::Schedule*>& SchedulesContainerWithoutLimits::getSchedules() const {
  // Acquire pairs with the release store below: a thread that sees true also sees the filled
  // vector.
  if (!laidOutCurrent_.load(std::memory_order_acquire)) {
    const std::lock_guard<std::mutex> alone(layingOut_);
    // Another thread may have filled it while this one waited for the lock.
    if (!laidOutCurrent_.load(std::memory_order_relaxed)) {
      laidOut_.clear();
      laidOut_.reserve(schedules_.size());
      for (const Listed& listed : schedules_) laidOut_.push_back(listed.schedule);
      laidOutCurrent_.store(true, std::memory_order_release);
    }
  }
  return laidOut_;
}

aps::Schedule* SchedulesContainerWithoutLimits::first() const {
  return schedules_.empty() ? nullptr : schedules_.begin()->schedule;
}

// The schedule with the latest begin, which need not end last: of 08:00 to 12:00 and 09:00 to
// 10:00 it is the second.
aps::Schedule* SchedulesContainerWithoutLimits::last() const {
  return schedules_.empty() ? nullptr : schedules_.rbegin()->schedule;
}

// f may change a schedule or put another in its place, so the kept times are read again after it.
// Entries are not sorted anew, so f must leave the order by begin and end intact.
void SchedulesContainerWithoutLimits::preprocess(boost::function<void(aps::Schedule*&)> f) {
  laidOutCurrent_ = false;
  for (const Listed& listed : schedules_) {
    f(listed.schedule);
    listed.begin = listed.schedule->beginTime();
    listed.end = listed.schedule->endTime();
  }
}

// Splits the list at the first entry that begins at or after end. With begins at 08:00, 09:00 and
// 10:00 and an end of 10:00, the pair comes from the second and third. A side is null if it has no
// entry or its schedule has no operation schedule.
std::pair<aps::OperationSchedule*, aps::OperationSchedule*> SchedulesContainerWithoutLimits::getNeighbor(
    const boost::posix_time::ptime&, const boost::posix_time::ptime& end) const {
  if (schedules_.empty()) return {nullptr, nullptr};
  const auto at = schedules_.lower_bound(end);
  aps::OperationSchedule* prev =
      at == schedules_.begin() ? nullptr : std::prev(at)->schedule->getOperationSchedule().get();
  aps::OperationSchedule* next = at == schedules_.end() ? nullptr : at->schedule->getOperationSchedule().get();
  return {prev, next};
}

}  // namespace kernel
