#include "kernel/schedulesContainer/SchedulesContainerWithoutLimits.h"

#include <algorithm>
#include <stdexcept>

#include <boost/assert.hpp>

#include "kernel/obj/Operation.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Schedule.h"

namespace kernel {

namespace {

typedef std::vector<aps::Schedule*> List;

bool beginLess(const aps::Schedule* a, const aps::Schedule* b) {
  if (a->beginTime() != b->beginTime()) return a->beginTime() < b->beginTime();
  return a->endTime() < b->endTime();
}

class NodeImpl : public SchedulesContainer::Node {
 public:
  NodeImpl(const List* list, List::const_iterator at) : list_(list), at_(at) {}

  std::unique_ptr<Node> next() const override {
    if (at_ == list_->end() || at_ + 1 == list_->end()) return nullptr;
    return std::unique_ptr<Node>(new NodeImpl(list_, at_ + 1));
  }
  std::unique_ptr<Node> prev() const override {
    if (at_ == list_->begin()) return nullptr;
    return std::unique_ptr<Node>(new NodeImpl(list_, at_ - 1));
  }
  aps::Schedule* get() const override {
    BOOST_ASSERT(at_ != list_->end());
    return *at_;
  }
  bool isEnd() const override { return at_ == list_->end(); }

 private:
  const List* list_;
  List::const_iterator at_;
};

[[noreturn]] void searchesMissing() {
  throw std::logic_error("timeline query needs the duration searches of the free block, which are not built yet");
}

}  // namespace

SchedulesContainerWithoutLimits::SchedulesContainerWithoutLimits(const aps::Resource* resource)
    : resource_(resource) {}

SchedulesContainerWithoutLimits::~SchedulesContainerWithoutLimits() = default;

bool SchedulesContainerWithoutLimits::isBlockAvailable(const Block& free, const Block& wanted,
                                                       const aps::Schedule* schedule) const {
  Block asked(wanted);
  const unsigned long units = resource_->getCount(*schedule);
  for (auto& slot : asked.time_slots_) slot.blockCount = units;
  std::unordered_set<utility::TimeSlot::Tag> tags;
  if (schedule->getOperation()) tags = schedule->getOperation()->getBreakLimitTags();
  return free.isAvailable(asked, Block::Tags(tags, false));
}

SchedulesContainer::Block SchedulesContainerWithoutLimits::getNextTimeBlock(const boost::posix_time::ptime&,
                                                                            const Block&,
                                                                            const aps::Schedule*) const {
  searchesMissing();
}

SchedulesContainer::Block SchedulesContainerWithoutLimits::getPrevTimeBlock(const boost::posix_time::ptime&,
                                                                            const Block&,
                                                                            const aps::Schedule*) const {
  searchesMissing();
}

SchedulesContainer::Block SchedulesContainerWithoutLimits::getTimeBlockByBegin(const boost::posix_time::ptime&,
                                                                               const Block&,
                                                                               const aps::Schedule*) const {
  searchesMissing();
}

SchedulesContainer::Block SchedulesContainerWithoutLimits::getTimeBlockByEnd(const boost::posix_time::ptime&,
                                                                             const Block&,
                                                                             const aps::Schedule*) const {
  searchesMissing();
}

bool SchedulesContainerWithoutLimits::removeSchedule(aps::Schedule* schedule) {
  // Equal times stand together from the lower bound on; look for the very
  // pointer among them.
  auto it = std::lower_bound(schedules_.begin(), schedules_.end(), schedule, beginLess);
  for (; it != schedules_.end() && !beginLess(schedule, *it); ++it) {
    if (*it == schedule) {
      schedules_.erase(it);
      return true;
    }
  }
  return false;
}

std::unique_ptr<SchedulesContainer::Node> SchedulesContainerWithoutLimits::addSchedule(aps::Schedule* schedule) {
  auto it = std::lower_bound(schedules_.begin(), schedules_.end(), schedule, beginLess);
  it = schedules_.insert(it, schedule);
  return std::unique_ptr<Node>(new NodeImpl(&schedules_, it));
}

void SchedulesContainerWithoutLimits::clear() { schedules_.clear(); }

std::unique_ptr<SchedulesContainer> SchedulesContainerWithoutLimits::clone() const {
  std::unique_ptr<SchedulesContainerWithoutLimits> copy(new SchedulesContainerWithoutLimits(resource_));
  copy->schedules_ = schedules_;
  return copy;
}

void SchedulesContainerWithoutLimits::preprocess(boost::function<void(aps::Schedule*&)> f) {
  for (aps::Schedule*& schedule : schedules_) f(schedule);
}

std::pair<aps::OperationSchedule*, aps::OperationSchedule*> SchedulesContainerWithoutLimits::getNeighbor(
    const boost::posix_time::ptime&, const boost::posix_time::ptime& end) const {
  if (schedules_.empty()) return {nullptr, nullptr};
  const auto at = std::lower_bound(schedules_.begin(), schedules_.end(), end,
                                   [](const aps::Schedule* s, const boost::posix_time::ptime& t) {
                                     return s->beginTime() < t;
                                   });
  aps::OperationSchedule* prev = at == schedules_.begin() ? nullptr : (*(at - 1))->getOperationSchedule().get();
  aps::OperationSchedule* next = at == schedules_.end() ? nullptr : (*at)->getOperationSchedule().get();
  return {prev, next};
}

}  // namespace kernel
