/*
 * Decides where one more schedule may go on a resource whose schedules may overlap. A query first
 * asks the base class, then scans the listed schedules that overlap the block, checking prepare
 * durations and batch rules pair by pair. In the forward and backward searches a refusal yields a
 * time from which the base search is tried again; the fixed-time queries turn it into an empty
 * block or false. The scans find their candidates through span_, which must be at least the length
 * of the longest listed schedule.
 */
#include "kernel/schedulesContainer/SchedulesContainerForMultiple.h"

#include <algorithm>

#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/ScheduleTypeEnum.h"
#include "kernel/obj/WorkSchedule.h"
#include "kernel/schedulesContainer/BatchLimitRule.h"
#include "kernel/schedulesContainer/ScheduleOrder.h"
#include "libkestrel/time/TimeRange.h"
#include "objweave/Binder.h"

namespace kernel {

namespace {

using boost::posix_time::ptime;
using boost::posix_time::time_duration;
typedef SchedulesContainer::Block Block;
typedef boost::shared_ptr<aps::CandidateResourceImpl::DurationCalInfo> PrepareRule;

// Starts closer than this count as starting together.
const time_duration kTogether = boost::posix_time::microseconds(999999);
// The smallest step a search makes when a refusal names no later time.
const time_duration kStep = boost::posix_time::seconds(1);

bool isProcess(const aps::Schedule* s) { return s->type() == aps::ScheduleTypeEnum::processSchedule; }

boost::shared_ptr<aps::CandidateResource> mainCandidateOf(const aps::Schedule* s) {
  const boost::shared_ptr<aps::OperationSchedule> placement = s->getOperationSchedule();
  if (!placement || !placement->getCandidateResources()) return {};
  return placement->mainResource();
}

PrepareRule prepareRuleOf(const aps::Schedule* s) {
  const boost::shared_ptr<aps::CandidateResource> main = mainCandidateOf(s);
  return main ? main->getPrepareDur() : PrepareRule();
}

// The process piece of the schedule's placement; a process piece without a
// placement that knows it stands for itself.
const aps::Schedule* processPartOf(const aps::Schedule* s) {
  const boost::shared_ptr<aps::OperationSchedule> placement = s->getOperationSchedule();
  const aps::Schedule* part = placement ? placement->getSchedule(aps::ScheduleTypeEnum::processSchedule) : nullptr;
  return part ? part : s;
}

time_duration magnitude(const time_duration& d) { return d.is_negative() ? d.invert_sign() : d; }

// |d| at least `need`; a not-a-date-time on either side does not refuse.
bool farEnough(const time_duration& d, const time_duration& need) {
  if (d.is_not_a_date_time() || need.is_not_a_date_time()) return true;
  // The sign of d only tells which schedule begins first, so the distance is compared without it.
  return magnitude(d) >= need;
}

// A prepare duration that allows starting together: under one second either
// way; special values never do.
bool negligible(const time_duration& need) {
  if (need.is_special()) return false;
  return need >= kTogether.invert_sign() && need <= kTogether;
}

bool overlaps(const aps::Schedule* e, const Block& block) {
  return libkestrel::isOverlap(e->beginTime(), e->endTime(), block.beginTime(), block.endTime());
}

}  // namespace

// ---- the conflict scans ----------------------------------------------------

EndTimeLessSchedulesContainer::EndTimeLessSchedulesContainer(const SchedulesContainerForMultiple& timeline)
    : timeline_(timeline) {}

// Stops at the first refusal and sets t to the time the forward search should try next; t is left
// alone when the block passes. Batch rules are asked about the new schedule and one listed
// schedule at a time.
bool EndTimeLessSchedulesContainer::canTogether(const SchedulesContainerForMultiple* timeline, const aps::Schedule* s,
                                                const Block& block, ptime& t) const {
  if (block.empty()) return true;
  // The window goes by begin times only, so overlaps still has to drop the entries that end before
  // the block.
  const auto range = timeline_.window(block.beginTime(), block.endTime());
  std::vector<const aps::Schedule*> overlapping;
  for (auto it = range.first; it != range.second; ++it) {
    if (overlaps(it->schedule, block)) overlapping.push_back(it->schedule);
  }
  // The order decides which refusal is reported first, and so how far the search jumps; the stable
  // sort keeps list order among schedules the comparison treats as equal.
  std::stable_sort(overlapping.begin(), overlapping.end(), aps::ScheduleCompEndTimeLess());
  for (const aps::Schedule* e : overlapping) {
    if (!timeline->satisfyPrepareDur(s, block, e)) {
      t = e->beginTime();
      timeline->autoAdjustNextBeginTime(e, s, t);
      // The adjusted time may stay at or before the refused begin (a rule of
      // under a second for the placed schedule's own quantity) or be no time
      // at all; the search must still move on.
      if (t.is_special()) {
        t = e->endTime();
      } else if (t <= block.beginTime()) {
        t = block.beginTime() + kStep;
      }
      return false;
    }
    if (!timeline->canTogether({s, e})) {
      // The pair is refused for as long as the two overlap, so the next try starts where the
      // listed one ends.
      t = e->endTime();
      return false;
    }
  }
  return true;
}

BeginTimeLessSchedulesContainer::BeginTimeLessSchedulesContainer(const SchedulesContainerForMultiple& timeline)
    : timeline_(timeline) {}

// Mirror of the forward scan: it walks the window from the latest begin back to the earliest, and
// t becomes an end time for the backward search to try.
bool BeginTimeLessSchedulesContainer::canTogether(const SchedulesContainerForMultiple* timeline,
                                                  const aps::Schedule* s, const Block& block, ptime& t) const {
  if (block.empty()) return true;
  const auto range = timeline_.window(block.beginTime(), block.endTime());
  for (auto it = range.second; it != range.first;) {
    const aps::Schedule* e = (--it)->schedule;
    if (!overlaps(e, block)) continue;
    if (!timeline->satisfyPrepareDur(s, block, e)) {
      t = e->beginTime();
      timeline->autoAdjustPrevEndTime(e, s, t);
      // A special time, or one not before the refused end, would not move the search backward, so
      // it is replaced.
      if (t.is_special()) {
        t = e->beginTime();
      } else if (t >= block.endTime()) {
        t = block.endTime() - kStep;
      }
      return false;
    }
    if (!timeline->canTogether({e, s})) {
      t = e->beginTime();
      return false;
    }
  }
  return true;
}

// ---- the timeline ----------------------------------------------------------

SchedulesContainerForMultiple::SchedulesContainerForMultiple(const aps::Resource* resource)
    : SchedulesContainerWithoutLimits(resource), span_(0, 0, 0) {}

SchedulesContainerForMultiple::~SchedulesContainerForMultiple() = default;

// rules_ can come from either of two keys, and the second is bound to it only if the first left it
// empty. With rules present and no decoding, just the first key is bound.
void SchedulesContainerForMultiple::setBind(objweave::Binder* binder, bool decoding) {
  static const Json::Value emptyList(Json::arrayValue);
  // Has to outlive the bindings below, since its destruction rolls the registration of the rule
  // types back.
  boost::shared_ptr<objweave::BinderImpBase::Backup> scope;
  if (binder->getBinderImp()) {
    scope = binder->getBinderImp()->regClassRegisterWithAutoRollBack(
        aps::RegistersManager::getRegister(aps::RegistersKey::BATCH_LIMIT_RULE));
  }
  binder->bindDynamicTypeImp("forbiddenOneTimeRules", rules_, &emptyList);
  if (rules_.empty()) {
    binder->bindDynamicTypeImp("forbiddenOneTimeSpecs", rules_, &emptyList);
  } else if (decoding) {
    // The older key is ignored when the newer one gave rules; it is read as
    // plain JSON so that a record carrying both is not refused as holding an
    // unknown key.
    static const Json::Value absent;
    Json::Value ignored;
    binder->bind("forbiddenOneTimeSpecs", ignored, &absent);
  }
}

// Each rule describes a forbidden set, so a single rule whose validate returns true is enough to
// refuse. Null entries are skipped.
bool SchedulesContainerForMultiple::canTogether(const std::vector<const aps::Schedule*>& set) const {
  if (set.size() < 2 || rules_.empty()) return true;
  const aps::BatchLimitRule::Parameter parameter = aps::makeBatchLimitParameter(resource_, set, nullptr);
  for (const auto& rule : rules_) {
    if (rule && rule->validate(parameter)) return false;
  }
  return true;
}

// The schedule that begins first sets the gap: its own rule, for its own quantity, gives the least
// distance between the two begins. If o begins at 08:00 and its rule gives 30 minutes, a block at
// 08:20 is refused and one at 08:30 passes.
bool SchedulesContainerForMultiple::satisfyPrepareDur(const aps::Schedule* s, const Block& block,
                                                      const aps::Schedule* o) const {
  if (!isProcess(s) || !isProcess(o)) return true;
  if (!mainCandidateOf(o) || !mainCandidateOf(s)) return true;
  const time_duration d = block.beginTime() - o->beginTime();
  if (d > kTogether) {
    const PrepareRule rule = prepareRuleOf(o);
    return !rule || farEnough(d, rule->calDur(o->getQuantity()));
  }
  if (d < kTogether.invert_sign()) {
    const PrepareRule rule = prepareRuleOf(s);
    return !rule || farEnough(d, rule->calDur(s->getQuantity()));
  }
  // Starting together: only the placed schedule's rule counts, for both
  // quantities.
  const PrepareRule rule = prepareRuleOf(o);
  // A rule that gives 5 minutes for either quantity refuses the common start; half a second for
  // both allows it.
  return !rule || (negligible(rule->calDur(o->getQuantity())) && negligible(rule->calDur(s->getQuantity())));
}

// Moves t to the earliest begin the placed schedule's rule allows: a begin at 08:00 and a rule of
// 30 minutes give 08:30. Without a rule, t keeps what the caller put in.
void SchedulesContainerForMultiple::autoAdjustNextBeginTime(const aps::Schedule* placed, const aps::Schedule* s,
                                                            ptime& t) const {
  if (!isProcess(s)) return;
  const PrepareRule rule = prepareRuleOf(placed);
  if (!rule) return;
  t = processPartOf(placed)->beginTime() + rule->calDur(placed->getQuantity());
}

// Works out the end s would have if it began its own prepare duration before the placed one.
// Placed from 10:00 to 12:00 with a duration of 2 hours, s of 1 hour, rule of 30 minutes: 12:00
// less 1 hour less 30 minutes is 10:30, so s runs from 09:30.
void SchedulesContainerForMultiple::autoAdjustPrevEndTime(const aps::Schedule* placed, const aps::Schedule* s,
                                                          ptime& t) const {
  if (!isProcess(s)) return;
  const PrepareRule rule = prepareRuleOf(s);
  if (!rule) return;
  t = processPartOf(placed)->endTime() - (placed->getDur() - s->getDur()) - rule->calDur(s->getQuantity());
}

// Alternates between the base search and the scan of listed schedules until a block satisfies both
// or the base search finds none. Each refusal moves cur later, so the same start is not tried
// again.
SchedulesContainer::Block SchedulesContainerForMultiple::getNextTimeBlock(const ptime& t, const Block& free,
                                                                          const aps::Schedule* schedule) const {
  const EndTimeLessSchedulesContainer view(*this);
  ptime cur = t;
  for (;;) {
    Block found = SchedulesContainerWithoutLimits::getNextTimeBlock(cur, free, schedule);
    if (found.empty()) return found;
    ptime resume = cur;
    if (view.canTogether(this, schedule, found, resume)) return found;
    // The scans resume after the refused begin; should the free block ever
    // hand back an earlier block, the search still moves on.
    cur = resume > cur ? resume : cur + kStep;
  }
}

// The same loop in the other direction: each refusal moves cur earlier.
SchedulesContainer::Block SchedulesContainerForMultiple::getPrevTimeBlock(const ptime& t, const Block& free,
                                                                          const aps::Schedule* schedule) const {
  const BeginTimeLessSchedulesContainer view(*this);
  ptime cur = t;
  for (;;) {
    Block found = SchedulesContainerWithoutLimits::getPrevTimeBlock(cur, free, schedule);
    if (found.empty()) return found;
    ptime resume = cur;
    if (view.canTogether(this, schedule, found, resume)) return found;
    cur = resume < cur ? resume : cur - kStep;
  }
}

// There is no second try here: a refusal by the scan gives an empty block, and the time it
// suggests is dropped.
SchedulesContainer::Block SchedulesContainerForMultiple::getTimeBlockByBegin(const ptime& t, const Block& free,
                                                                             const aps::Schedule* schedule) const {
  Block found = SchedulesContainerWithoutLimits::getTimeBlockByBegin(t, free, schedule);
  if (found.empty()) return found;
  ptime ignored = t;
  if (EndTimeLessSchedulesContainer(*this).canTogether(this, schedule, found, ignored)) return found;
  return Block();
}

SchedulesContainer::Block SchedulesContainerForMultiple::getTimeBlockByEnd(const ptime& t, const Block& free,
                                                                           const aps::Schedule* schedule) const {
  Block found = SchedulesContainerWithoutLimits::getTimeBlockByEnd(t, free, schedule);
  if (found.empty()) return found;
  ptime ignored = t;
  if (BeginTimeLessSchedulesContainer(*this).canTogether(this, schedule, found, ignored)) return found;
  return Block();
}

bool SchedulesContainerForMultiple::isBlockAvailable(const Block& free, const Block& wanted,
                                                     const aps::Schedule* schedule) const {
  if (!SchedulesContainerWithoutLimits::isBlockAvailable(free, wanted, schedule)) return false;
  // An empty block takes up no time, so the base class's answer stands and there are no overlaps
  // to scan.
  if (wanted.empty()) return true;
  ptime ignored = wanted.beginTime();
  return BeginTimeLessSchedulesContainer(*this).canTogether(this, schedule, wanted, ignored);
}

std::unique_ptr<SchedulesContainer::Node> SchedulesContainerForMultiple::addSchedule(aps::Schedule* schedule) {
  const time_duration length = schedule->endTime() - schedule->beginTime();
  // window would overlook a schedule longer than span_, so the longest length is kept up with each
  // addition.
  if (length > span_) span_ = length;
  return SchedulesContainerWithoutLimits::addSchedule(schedule);
}

bool SchedulesContainerForMultiple::removeSchedule(aps::Schedule* schedule) {
  const bool removed = SchedulesContainerWithoutLimits::removeSchedule(schedule);
  // After a removal span_ may be longer than needed, which only widens the window and costs extra
  // overlap tests. A shorter value than the longest listed schedule would lose overlaps.
  if (list().empty()) span_ = time_duration(0, 0, 0);
  return removed;
}

void SchedulesContainerForMultiple::clear() {
  SchedulesContainerWithoutLimits::clear();
  span_ = time_duration(0, 0, 0);
}

void SchedulesContainerForMultiple::preprocess(boost::function<void(aps::Schedule*&)> f) {
  SchedulesContainerWithoutLimits::preprocess(f);
  // The function may have put other schedules in place.
  recomputeSpan();
}

// The copy lists the same schedule objects, and span_ goes with the list because window depends on
// it.
std::unique_ptr<SchedulesContainer> SchedulesContainerForMultiple::clone() const {
  std::unique_ptr<SchedulesContainerForMultiple> copy(new SchedulesContainerForMultiple(resource_));
  copyListTo(*copy);
  copy->rules_ = rules_;
  copy->span_ = span_;
  return copy;
}

// Returns the stretch of the sorted list that could overlap the given time. With a span_ of 2
// hours, a block from 10:00 to 11:00 gets the schedules that begin after 08:00 and before 11:00.
std::pair<SchedulesContainerWithoutLimits::List::const_iterator, SchedulesContainerWithoutLimits::List::const_iterator>
SchedulesContainerForMultiple::window(const ptime& begin, const ptime& end) const {
  // A schedule beginning at or before begin - span ends by begin: it cannot
  // overlap. One beginning at or after end cannot either.
  const List& schedules = list();
  const auto last = schedules.lower_bound(end);
  const ptime earliest = begin - span_;
  // When earliest is not before end, the first iterator could pass last, so an empty range is
  // returned instead.
  return {earliest < end ? schedules.upper_bound(earliest) : last, last};
}

void SchedulesContainerForMultiple::recomputeSpan() {
  span_ = time_duration(0, 0, 0);
  for (const Listed& listed : list()) {
    const aps::Schedule* s = listed.schedule;
    const time_duration length = s->endTime() - s->beginTime();
    if (length > span_) span_ = length;
  }
}

}  // namespace kernel
