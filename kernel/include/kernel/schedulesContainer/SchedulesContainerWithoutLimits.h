#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "kernel/schedulesContainer/SchedulesContainer.h"

namespace aps {
class Resource;
}

namespace kernel {

// The timeline of a resource that works on one schedule at a time: the
// schedules ordered by begin, then end, in a balanced tree, so that placing
// and removing one costs a search however many are placed. Among schedules
// with equal times the one added last stands first. Placement queries hand
// the search to the free block the caller passes in; this timeline only
// decides the order of what is placed.
//
// Callers read the list as a vector (getSchedules); it is laid out on the
// first read after a change and kept until the next change, so a reader
// pays for a layout only when the timeline changed since the last read. The
// ends of the list (first, last) need no layout. Scorers read one finished
// plan from several threads, so the layout is made under a lock; changes
// must not run beside reads, as for every other container.
class SchedulesContainerWithoutLimits : public SchedulesContainer {
 public:
  explicit SchedulesContainerWithoutLimits(const aps::Resource* resource);
  ~SchedulesContainerWithoutLimits() override;

  // Whether `free` offers the schedule's units on every working slot of
  // `wanted` and, as entering the piece asks, from its begin to its end,
  // pauses inside it included.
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
  const std::vector<aps::Schedule*>& getSchedules() const override;
  // O(1), without laying the list out.
  bool isEmpty() const override;
  // holds(): O(log n).
  bool lists(const aps::Schedule* schedule) const override;
  void preprocess(boost::function<void(aps::Schedule*&)> f) override;
  std::pair<aps::OperationSchedule*, aps::OperationSchedule*> getNeighbor(
      const boost::posix_time::ptime& begin, const boost::posix_time::ptime& end) const override;

  // Whether the list holds `schedule`, found by its times as the order
  // files it: O(log n) plus the schedules with the same begin and end.
  bool holds(aps::Schedule* schedule) const;

  // The first and the last schedule of the list; null when it is empty.
  aps::Schedule* first() const;
  aps::Schedule* last() const;
  // The last schedule of the list that `wanted` accepts, read from the end
  // without laying the list out: O(1) to the end plus one test per schedule
  // passed over, where a layout would copy the whole list after every
  // change. Null when none is accepted.
  template <class Wanted>
  aps::Schedule* lastWhere(Wanted wanted) const {
    for (auto it = schedules_.rbegin(); it != schedules_.rend(); ++it) {
      if (wanted(*it->schedule)) return it->schedule;
    }
    return nullptr;
  }

  // A listed schedule with its times as they were when it was listed: the
  // order compares them on every placement, and reading them through the
  // schedule costs a virtual call and three dependent loads per compare. A
  // listed schedule's times do not change until it is removed. preprocess
  // may put another schedule in its place without moving it.
  struct Listed {
    explicit Listed(aps::Schedule* listed);
    mutable aps::Schedule* schedule;
    mutable boost::posix_time::ptime begin;
    mutable boost::posix_time::ptime end;
  };
  // The list's order; a time stands for the begin of a schedule.
  struct ListOrder {
    typedef void is_transparent;
    bool operator()(const Listed& a, const Listed& b) const;
    bool operator()(const Listed& a, const boost::posix_time::ptime& t) const;
    bool operator()(const boost::posix_time::ptime& t, const Listed& b) const;
  };
  typedef std::multiset<Listed, ListOrder> List;

 protected:
  const List& list() const { return schedules_; }
  // Gives `copy` this timeline's list.
  void copyListTo(SchedulesContainerWithoutLimits& copy) const;

  const aps::Resource* resource_;

 private:
  List schedules_;
  mutable std::vector<aps::Schedule*> laidOut_;
  mutable std::atomic<bool> laidOutCurrent_{true};
  mutable std::mutex layingOut_;
};

}  // namespace kernel
