#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "kernel/schedulesContainer/SchedulesContainer.h"

namespace aps {
class Resource;
}

namespace kernel {

// The timeline of a resource that works on one schedule at a time: the
// schedules in a vector sorted by begin, then end, so insertion and removal
// cost a binary search and one shift of the tail. Among schedules with equal
// times the one added last stands first. Placement queries hand the search
// to the free block the caller passes in; this timeline only decides the
// order of what is placed.
class SchedulesContainerWithoutLimits : public SchedulesContainer {
 public:
  explicit SchedulesContainerWithoutLimits(const aps::Resource* resource);
  ~SchedulesContainerWithoutLimits() override;

  bool isBlockAvailable(const Block& free, const Block& wanted, const aps::Schedule* schedule) const override;
  // The four queries hand the search to the free block with the schedule's
  // duration, units, minimum-duration rule and tags; efficiency-weighted time
  // counts only for process pieces on resources with variable working hours.
  Block getNextTimeBlock(const boost::posix_time::ptime& t, const Block& free,
                         const aps::Schedule* schedule) const override;
  Block getPrevTimeBlock(const boost::posix_time::ptime& t, const Block& free,
                         const aps::Schedule* schedule) const override;
  Block getTimeBlockByBegin(const boost::posix_time::ptime& t, const Block& free,
                            const aps::Schedule* schedule) const override;
  Block getTimeBlockByEnd(const boost::posix_time::ptime& t, const Block& free,
                          const aps::Schedule* schedule) const override;
  bool removeSchedule(aps::Schedule* schedule) override;
  std::unique_ptr<Node> addSchedule(aps::Schedule* schedule) override;
  void clear() override;
  std::unique_ptr<SchedulesContainer> clone() const override;
  const std::vector<aps::Schedule*>& getSchedules() const override { return schedules_; }
  void preprocess(boost::function<void(aps::Schedule*&)> f) override;
  std::pair<aps::OperationSchedule*, aps::OperationSchedule*> getNeighbor(
      const boost::posix_time::ptime& begin, const boost::posix_time::ptime& end) const override;

 protected:
  std::vector<aps::Schedule*> schedules_;
  const aps::Resource* resource_;
};

}  // namespace kernel
