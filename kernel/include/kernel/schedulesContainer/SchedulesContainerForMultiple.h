#pragma once

#include <memory>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/schedulesContainer/SchedulesContainerWithoutLimits.h"

namespace aps {
class BatchLimitRule;
class Resource;
class Schedule;
}  // namespace aps

namespace kernel {

class SchedulesContainerForMultiple;

// The forward conflict scan of a parallel timeline: the placed schedules that
// overlap a block, visited by end time (ties by begin), the first one that
// refuses the schedule deciding where the search goes on.
//
// It copies and sorts nothing but the few schedules that overlap the block:
// the timeline's own list is ordered by begin, and no listed schedule lasts
// longer than the timeline's longest span, so only the schedules beginning
// within that span before the block's end can reach into it.
class EndTimeLessSchedulesContainer {
 public:
  explicit EndTimeLessSchedulesContainer(const SchedulesContainerForMultiple& timeline);

  // Whether `s` may occupy `block` beside every placed schedule it overlaps.
  // On a refusal `t` is set to a later time at which the search may resume:
  // strictly after the block's begin, so that a search always moves on.
  bool canTogether(const SchedulesContainerForMultiple* timeline, const aps::Schedule* s,
                   const SchedulesContainer::Block& block, boost::posix_time::ptime& t) const;

 private:
  const SchedulesContainerForMultiple& timeline_;
};

// The backward conflict scan: the placed schedules that overlap a block,
// from the latest begin to the earliest; on a refusal `t` becomes an earlier
// end for the search, strictly before the block's end. Reads the timeline's
// list in place, which is already in this order.
class BeginTimeLessSchedulesContainer {
 public:
  explicit BeginTimeLessSchedulesContainer(const SchedulesContainerForMultiple& timeline);

  bool canTogether(const SchedulesContainerForMultiple* timeline, const aps::Schedule* s,
                   const SchedulesContainer::Block& block, boost::posix_time::ptime& t) const;

 private:
  const SchedulesContainerForMultiple& timeline_;
};

// The timeline of a resource with several parallel units. How many schedules
// fit at once is the free block's business (its slots count the free units);
// this timeline adds what units cannot express: two schedules may not
// overlap when a forbidden one-time rule says they must not run together,
// and a process schedule that starts while another runs must leave the other
// its prepare duration first (the prepare rule of the main candidate). A
// search that meets a conflict moves past it and asks the free block again,
// until a block passes or no block is left.
//
// Rules come only from the resource record ("forbiddenOneTimeRules", else
// "forbiddenOneTimeSpecs") and are shared with clones. The longest span of
// the listed schedules bounds every conflict scan; it assumes, as the sorted
// list itself does, that a schedule's times do not change while it is
// listed.
class SchedulesContainerForMultiple : public SchedulesContainerWithoutLimits {
 public:
  typedef std::vector<boost::shared_ptr<aps::BatchLimitRule>> Rules;

  explicit SchedulesContainerForMultiple(const aps::Resource* resource);
  ~SchedulesContainerForMultiple() override;

  void setBind(objweave::Binder* binder, bool decoding) override;
  bool isBlockAvailable(const Block& free, const Block& wanted, const aps::Schedule* schedule) const override;
  Block getNextTimeBlock(const boost::posix_time::ptime& t, const Block& free,
                         const aps::Schedule* schedule) const override;
  Block getPrevTimeBlock(const boost::posix_time::ptime& t, const Block& free,
                         const aps::Schedule* schedule) const override;
  // Exact queries do not retry: a conflict gives an empty block.
  Block getTimeBlockByBegin(const boost::posix_time::ptime& t, const Block& free,
                            const aps::Schedule* schedule) const override;
  Block getTimeBlockByEnd(const boost::posix_time::ptime& t, const Block& free,
                          const aps::Schedule* schedule) const override;
  std::unique_ptr<Node> addSchedule(aps::Schedule* schedule) override;
  bool removeSchedule(aps::Schedule* schedule) override;
  void clear() override;
  void preprocess(boost::function<void(aps::Schedule*&)> f) override;
  std::unique_ptr<SchedulesContainer> clone() const override;

  // True when no forbidden rule objects to the set running at once; sets of
  // fewer than two are never asked about.
  bool canTogether(const std::vector<const aps::Schedule*>& set) const;
  // Whether `s`, occupying `block`, respects the prepare rules against the
  // placed `o`. Only two process schedules with main candidates are
  // concerned; starts less than a second apart count as starting together.
  bool satisfyPrepareDur(const aps::Schedule* s, const Block& block, const aps::Schedule* o) const;
  // After a prepare refusal by the placed `placed`: the earliest begin once
  // `placed` has been prepared, or the latest end at which `s` still leaves
  // its own prepare duration before `placed`. Unchanged unless `s` is a
  // process schedule and the prepare rule in question exists.
  void autoAdjustNextBeginTime(const aps::Schedule* placed, const aps::Schedule* s,
                               boost::posix_time::ptime& t) const;
  void autoAdjustPrevEndTime(const aps::Schedule* placed, const aps::Schedule* s, boost::posix_time::ptime& t) const;

  const Rules& getRules() const { return rules_; }

 private:
  friend class EndTimeLessSchedulesContainer;
  friend class BeginTimeLessSchedulesContainer;

  // The listed schedules that may overlap [begin, end): a range of the list.
  std::pair<List::const_iterator, List::const_iterator> window(
      const boost::posix_time::ptime& begin, const boost::posix_time::ptime& end) const;
  void recomputeSpan();

  Rules rules_;
  // No listed schedule lasts longer; may exceed the true longest after
  // removals, which only widens a scan.
  boost::posix_time::time_duration span_;
};

}  // namespace kernel
