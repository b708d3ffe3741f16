/*
 * Keeps the timeline of a resource on which schedules with the same times run together as a batch.
 * The search methods take a candidate block from SchedulesContainerWithoutLimits, compare it with
 * the batches already placed and move on until the block is clear of them or coincides with one
 * that accepts the schedule. Batches are rebuilt from the sorted schedule list on each query and
 * not stored. Whether schedules fit together is decided in canTogether() by the resource's batch
 * size and then by the rules.
 */
#include "kernel/schedulesContainer/SchedulesContainerForBatch.h"

#include <algorithm>

#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Schedule.h"
#include "kernel/schedulesContainer/BatchLimitRule.h"
#include "kernel/schedulesContainer/ScheduleOrder.h"
#include "objweave/Binder.h"

namespace kernel {

namespace {

using boost::posix_time::ptime;
typedef SchedulesContainer::Block Block;

bool sameTimes(const aps::Schedule* a, const aps::Schedule* b) {
  return a->beginTime() == b->beginTime() && a->endTime() == b->endTime();
}

// Batch lookups by end; on a batch timeline the ends rise with the begins.
bool endsBefore(const Batch& batch, const ptime& t) { return batch.end() < t; }

}  // namespace

// ---- Batch -----------------------------------------------------------------

std::vector<Batch> Batch::getBatchs(const std::vector<aps::Schedule*>& list) {
  // Compares each schedule with the current batch alone, so schedules with equal times must be
  // neighbours: 8-10, 8-10, 10-12 gives two batches. The batches borrow the pointers.
  std::vector<Batch> batches;
  for (const aps::Schedule* s : list) {
    if (batches.empty() || !sameTimes(batches.back().schedules.front(), s)) batches.emplace_back();
    batches.back().schedules.push_back(s);
  }
  return batches;
}

// Asks whether s may join this batch: same type, same duration, and accepted by the timeline
// together with the members. With exact the block must already lie on the batch; without it the
// caller still means to move the block there.
bool Batch::canTogether(const SchedulesContainerForBatch* timeline, const aps::Schedule* s, const Block& block,
                        bool exact) const {
  if (schedules.empty()) return timeline->canTogether({s}, &block);
  if (s->type() != type()) return false;
  if (s->getDur() != dur()) return false;
  if (exact && (begin() != block.beginTime() || end() != block.endTime())) return false;
  std::vector<const aps::Schedule*> set(schedules);
  set.push_back(s);
  return timeline->canTogether(set, &block);
}

// The front speaks for the whole batch, as members share their times. These accessors need a batch
// that is not empty.
const ptime& Batch::begin() const { return schedules.front()->beginTime(); }
const ptime& Batch::end() const { return schedules.front()->endTime(); }
aps::ScheduleTypeEnum::Type Batch::type() const { return schedules.front()->type(); }
boost::posix_time::time_duration Batch::dur() const { return schedules.front()->getDur(); }

// ---- the timeline ----------------------------------------------------------

SchedulesContainerForBatch::SchedulesContainerForBatch(const aps::Resource* resource)
    : SchedulesContainerWithoutLimits(resource) {}

SchedulesContainerForBatch::~SchedulesContainerForBatch() = default;

// On an infinite resource the block searches and availability checks pass over the batches
// altogether.
bool SchedulesContainerForBatch::infinite() const { return resource_->isInfinity(); }

void SchedulesContainerForBatch::setBind(objweave::Binder* binder, bool) {
  static const Json::Value emptyList(Json::arrayValue);
  boost::shared_ptr<objweave::BinderImpBase::Backup> scope;
  // Registers the known batch rule types for this binding and takes the registration back when
  // scope is destroyed. It must therefore live until the rules are bound below.
  if (binder->getBinderImp()) {
    scope = binder->getBinderImp()->regClassRegisterWithAutoRollBack(
        aps::RegistersManager::getRegister(aps::RegistersKey::BATCH_LIMIT_RULE));
  }
  binder->bindDynamicTypeImp("furnaceAssembly", rules_, &emptyList);
}

void SchedulesContainerForBatch::addRule(boost::shared_ptr<objweave::Object> rule) {
  // A rule of another type, or a null one, is dropped without notice.
  if (boost::shared_ptr<aps::BatchLimitRule> batchRule = boost::dynamic_pointer_cast<aps::BatchLimitRule>(rule)) {
    rules_.push_back(batchRule);
  }
}

bool SchedulesContainerForBatch::canTogether(const std::vector<const aps::Schedule*>& set, const Block* block) const {
  // A schedule alone is accepted before size and rules are looked at.
  if (set.size() < 2) return true;
  unsigned long units = 0;
  for (const aps::Schedule* s : set) units += resource_->getCount(*s);
  // With a maxBatchSize of 10, counts of 4 and 6 still fit while 4 and 7 do not.
  if (units > resource_->maxBatchSize) return false;
  if (rules_.empty()) return true;
  // Built after the cheap size check and once for the whole set, since gathering the specs walks
  // the orders and candidates of its schedules.
  const aps::BatchLimitRule::Parameter parameter = aps::makeBatchLimitParameter(resource_, set, block);
  for (const auto& rule : rules_) {
    if (rule && !rule->validate(parameter)) return false;
  }
  return true;
}

// Finds the earliest block from t on. Take a batch at 8-10, a schedule of 2 hours and t at 7: the
// first block 7-9 runs into the batch. If the batch accepts the schedule, the search restarts at 8
// and returns 8-10; if not, it restarts at 10 and returns 10-12, provided the time is free.
SchedulesContainer::Block SchedulesContainerForBatch::getNextTimeBlock(const ptime& t, const Block& free,
                                                                       const aps::Schedule* schedule) const {
  const std::vector<Batch> batches = Batch::getBatchs(getSchedules());
  auto first = batches.begin();
  ptime cur = t;
  for (;;) {
    Block found = SchedulesContainerWithoutLimits::getNextTimeBlock(cur, free, schedule);
    if (found.empty() || infinite()) return found;
    // A block ending exactly where a batch begins still meets it: it may be
    // meant to join.
    const auto met = std::lower_bound(first, batches.end(), found.beginTime(), endsBefore);
    // No remaining batch reaches the block, so it stands as found.
    if (met == batches.end() || met->begin() > found.endTime()) return found;
    const bool ok = met->canTogether(this, schedule, found, false);
    if (ok && met->begin() == found.beginTime() && met->end() == found.endTime()) return found;
    // The batch lies ahead and would accept the schedule, so the next round tries to start exactly
    // with it.
    if (ok && met->begin() > found.beginTime()) {
      cur = met->begin();
    } else {
      cur = met->end();
      // The batch must leave the search along with the move. A block starting at its end still
      // meets it by the comparison above, and the loop would come back to the same batch.
      first = met + 1;
    }
  }
}

// The mirror of getNextTimeBlock(), moving back from t while last drops the batches already dealt
// with. With a batch at 8-10, 2 hours and t at 11, the block 9-11 reaches into the batch: the
// search goes on from 10 and returns 8-10 if the batch accepts, else from 8 and returns 6-8.
SchedulesContainer::Block SchedulesContainerForBatch::getPrevTimeBlock(const ptime& t, const Block& free,
                                                                       const aps::Schedule* schedule) const {
  const std::vector<Batch> batches = Batch::getBatchs(getSchedules());
  auto last = batches.end();
  ptime cur = t;
  for (;;) {
    Block found = SchedulesContainerWithoutLimits::getPrevTimeBlock(cur, free, schedule);
    if (found.empty() || infinite()) return found;
    const auto met = std::lower_bound(batches.begin(), last, found.endTime(), endsBefore);
    if (met == last) {
      // Every batch left ends before the block does; only the last of them
      // can still reach into it.
      if (last == batches.begin() || found.beginTime() >= (last - 1)->end()) return found;
      // The block reaches into that batch: the latest block is the batch
      // itself when it takes the schedule, else one before it.
      const Batch& reached = *(last - 1);
      cur = reached.canTogether(this, schedule, found, false) ? reached.end() : reached.begin();
      continue;
    }
    const bool ok = met->canTogether(this, schedule, found, false);
    if (ok && met->begin() == found.beginTime() && met->end() == found.endTime()) return found;
    if (ok && met->end() != found.endTime() && found.endTime() > met->begin()) {
      // The batch ends after the block, so joining it would pass the limit of the search; go
      // before it instead. With t at 9 and a batch at 8-10, the search continues from 8.
      cur = met->begin();
    } else if (ok && met->end() != found.endTime()) {
      // The batch lies after the block: narrow the range until the batch
      // before it is examined.
      cur = found.endTime();
      --last;
    } else {
      // The smaller of the two keeps the search from moving forward again when the block already
      // ends before the batch begins.
      cur = std::min(met->begin(), found.endTime());
      --last;
    }
  }
}

bool SchedulesContainerForBatch::isBlockAvailable(const Block& free, const Block& wanted,
                                                  const aps::Schedule* schedule) const {
  if (infinite()) return true;
  if (!SchedulesContainerWithoutLimits::isBlockAvailable(free, wanted, schedule)) return false;
  if (wanted.empty()) return true;
  const ptime& begin = wanted.beginTime();
  const std::vector<aps::Schedule*>& schedules = getSchedules();
  // Finds the first schedule still running after the block's begin; one that ends right there is
  // just a neighbour. The search by end works because ends rise along a batch timeline.
  auto x = std::upper_bound(schedules.begin(), schedules.end(), begin, aps::ScheduleCompEndTimeLessWithTime());
  if (x == schedules.end()) return true;
  // Only a block that coincides with the batch joins it: the same duration
  // may end elsewhere where the calendar's efficiency differs.
  if ((*x)->beginTime() != begin || (*x)->endTime() != wanted.endTime() || (*x)->type() != schedule->type() ||
      (*x)->getDur() != schedule->getDur()) {
    return false;
  }
  std::vector<const aps::Schedule*> set{schedule, *x};
  // Schedules in one batch share their begin and stand side by side, so this collects the
  // remaining members to be judged together with the new one.
  for (++x; x != schedules.end() && (*x)->beginTime() == begin; ++x) set.push_back(*x);
  return canTogether(set, &wanted);
}

// Checks a fixed block against the batches it meets. Against a batch at 8-10, the block 10-12
// merely touches and passes, 9-11 is refused, and 8-10 passes if the batch accepts the schedule.
bool SchedulesContainerForBatch::isBlockAvailable(const Block& wanted, const aps::Schedule* schedule) const {
  if (infinite() || wanted.empty()) return true;
  const std::vector<Batch> batches = Batch::getBatchs(getSchedules());
  auto it = std::lower_bound(batches.begin(), batches.end(), wanted.beginTime(), endsBefore);
  if (it == batches.end() || it->begin() > wanted.endTime()) return true;
  for (; it != batches.end(); ++it) {
    // Batches are in time order, so once one begins after the block no later one can matter.
    if (wanted.endTime() < it->begin()) return true;
    if (it->canTogether(this, schedule, wanted, true)) return true;
    // A batch it cannot join may touch the block, never share time with it
    // (one that begins with it, or holds it whole, included).
    if (it->begin() < wanted.endTime() && wanted.beginTime() < it->end()) return false;
  }
  return true;
}

// The begin is given, so a block that conflicts with a batch is not shifted to another place; an
// empty Block reports that there is none.
SchedulesContainer::Block SchedulesContainerForBatch::getTimeBlockByBegin(const ptime& t, const Block& free,
                                                                          const aps::Schedule* schedule) const {
  Block found = SchedulesContainerWithoutLimits::getTimeBlockByBegin(t, free, schedule);
  if (found.empty() || infinite() || isBlockAvailable(found, schedule)) return found;
  return Block();
}

// Works like getTimeBlockByBegin(), with the end as the fixed side.
SchedulesContainer::Block SchedulesContainerForBatch::getTimeBlockByEnd(const ptime& t, const Block& free,
                                                                        const aps::Schedule* schedule) const {
  Block found = SchedulesContainerWithoutLimits::getTimeBlockByEnd(t, free, schedule);
  if (found.empty() || infinite() || isBlockAvailable(found, schedule)) return found;
  return Block();
}

// The schedule list and the list of rules are copied, but the rule objects themselves are shared
// with the original.
std::unique_ptr<SchedulesContainer> SchedulesContainerForBatch::clone() const {
  std::unique_ptr<SchedulesContainerForBatch> copy(new SchedulesContainerForBatch(resource_));
  copyListTo(*copy);
  copy->rules_ = rules_;
  return copy;
}

}  // namespace kernel
