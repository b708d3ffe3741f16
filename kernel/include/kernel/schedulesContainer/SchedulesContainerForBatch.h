#pragma once

#include <memory>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/obj/ScheduleTypeEnum.h"
#include "kernel/schedulesContainer/SchedulesContainerWithoutLimits.h"

namespace aps {
class BatchLimitRule;
class Resource;
class Schedule;
}  // namespace aps

namespace kernel {

class SchedulesContainerForBatch;

// One load of a batch resource: the listed schedules with one begin and end.
// Its first schedule stands for it (times, kind, duration). Batches are
// never stored: every query derives them from the timeline's list, so they
// can never disagree with it.
class Batch {
 public:
  // Consecutive schedules with equal times form one batch, in list order.
  static std::vector<Batch> getBatchs(const std::vector<aps::Schedule*>& list);

  // Whether `s`, occupying `block`, may join: same kind and duration (and,
  // when `exact`, the same times as the block), and the enlarged batch
  // passes the timeline's size limit and assembly rules.
  bool canTogether(const SchedulesContainerForBatch* timeline, const aps::Schedule* s,
                   const SchedulesContainer::Block& block, bool exact) const;

  // The batch must not be empty.
  const boost::posix_time::ptime& begin() const;
  const boost::posix_time::ptime& end() const;
  aps::ScheduleTypeEnum::Type type() const;
  boost::posix_time::time_duration dur() const;

  std::vector<const aps::Schedule*> schedules;
};

// The timeline of a resource that works in loads (a furnace). A schedule
// either joins an existing batch exactly (same begin and end, kind and
// duration, within "maxBatchSize" units and accepted by every assembly rule)
// or takes time that no batch crosses; a search that meets a batch it cannot
// join moves past it. The free-time search is the single-capacity one; an
// "infinity" resource switches the batch logic off.
//
// Assembly rules come from the record ("furnaceAssembly") and from addRule,
// and are shared with clones.
class SchedulesContainerForBatch : public SchedulesContainerWithoutLimits {
 public:
  typedef std::vector<boost::shared_ptr<aps::BatchLimitRule>> Rules;

  explicit SchedulesContainerForBatch(const aps::Resource* resource);
  ~SchedulesContainerForBatch() override;

  void setBind(objweave::Binder* binder, bool decoding) override;
  // A wanted block passes only where it starts a load or joins the load that
  // begins and ends with it.
  bool isBlockAvailable(const Block& free, const Block& wanted, const aps::Schedule* schedule) const override;
  Block getNextTimeBlock(const boost::posix_time::ptime& t, const Block& free,
                         const aps::Schedule* schedule) const override;
  Block getPrevTimeBlock(const boost::posix_time::ptime& t, const Block& free,
                         const aps::Schedule* schedule) const override;
  Block getTimeBlockByBegin(const boost::posix_time::ptime& t, const Block& free,
                            const aps::Schedule* schedule) const override;
  Block getTimeBlockByEnd(const boost::posix_time::ptime& t, const Block& free,
                          const aps::Schedule* schedule) const override;
  std::unique_ptr<SchedulesContainer> clone() const override;
  // Takes batch limit rules; anything else is ignored.
  void addRule(boost::shared_ptr<objweave::Object> rule) override;

  // Whether the set may run as one load in `block`; sets of fewer than two
  // always may.
  bool canTogether(const std::vector<const aps::Schedule*>& set, const Block* block) const;
  // Refuses a wanted block that shares time with a batch it would not join
  // exactly: one a batch boundary cuts, one that coincides with such a
  // batch, one that lies inside it. Touching a batch is no sharing.
  bool isBlockAvailable(const Block& wanted, const aps::Schedule* schedule) const;

  const Rules& getRules() const { return rules_; }

 private:
  bool infinite() const;

  Rules rules_;
};

}  // namespace kernel
