#include "kernel/strategy/ScheduleAssignHelper.h"

#include <cstdint>
#include <string>
#include <utility>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/make_shared.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/ScheduleTypeEnum.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/TimeBlock4FixedDur.h"
#include "kernel/schedulesContainer/SchedulesContainer.h"
#include "kernel/schedulesContainer/SchedulesContainerWithoutLimits.h"
#include "kernel/strategy/CounterSelection.h"
#include "kernel/strategy/ICounter.h"
#include "libkestrel/time/TimeFormat.h"

namespace aps {

namespace {

using boost::posix_time::ptime;
using boost::posix_time::seconds;
using boost::posix_time::time_duration;
typedef ScheduleAssignHelper::TimeBlock TimeBlock;

// Passes after which a backward search that keeps stepping back from the
// latest begin is reported as a possible dead loop (once per search).
const unsigned kSuspiciousPasses = 1000;

bool isSet(const ptime& t) { return !t.is_not_a_date_time(); }

// Time text for log lines; special values have no calendar date.
std::string text(const ptime& t) { return t.is_special() ? boost::posix_time::to_simple_string(t) : libkestrel::time2str(t); }

// The one line a search that ends without time leaves where a resource
// offers none: which search, for which operation, and why it ends.
void logNoTime(const char* direction, const ptime& from, const Schedule& schedule, const std::string& why) {
  const Operation* op = schedule.getOperation();
  LOG4CPLUS_WARN(log4cplus::Logger::getRoot(), direction << " search from " << text(from) << " for operation "
                                                         << (op ? op->getId() : "-") << " finds no time: " << why);
}

std::string resourceId(const Solution& plan) {
  const Resource* resource = plan.getResource();
  return resource ? resource->resourceId : std::string("-");
}

// The first block of the free time from t, as the resource's timeline finds
// it before its own rules (loads, units) judge it; empty for a timeline of
// another make.
TimeBlock freeTimeFrom(const Solution& plan, const ptime& t, const TimeBlock& free, const Schedule& schedule) {
  const auto* timeline = dynamic_cast<const kernel::SchedulesContainerWithoutLimits*>(plan.getSchedulesContainer());
  if (!timeline) return {};
  return timeline->SchedulesContainerWithoutLimits::getNextTimeBlock(t, free, &schedule);
}

void logGaveUp(const char* direction, const ptime& from, const Schedule& schedule) {
  const Operation* op = schedule.getOperation();
  LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(),
                  direction << " search from " << text(from) << " for operation " << (op ? op->getId() : "-")
                            << " gave up after " << ScheduleAssignHelper::kMaxPasses << " passes");
}

// Where a round-robin search stands: its time, the plan whose turn it is and
// how many plans in a row agreed on that time. The next step follows from it
// alone, so a state seen twice means a search that never ends.
struct SearchState {
  ptime cur;
  std::size_t i;
  std::size_t agree;
  bool operator==(const SearchState& other) const {
    return cur == other.cur && i == other.i && agree == other.agree;
  }
};

// Brent's cycle detection over a search's states: the next step depends only
// on the state, so a state seen again means the search goes round for good.
class CycleWatch {
 public:
  explicit CycleWatch(const SearchState& first) : saved_(first) {}
  // Whether `now`, the state of pass `passes`, repeats an earlier one.
  bool repeats(unsigned passes, const SearchState& now) {
    if (passes > 1 && now == saved_) return true;
    if (++length_ == power_) {
      saved_ = now;
      power_ *= 2;
      length_ = 0;
    }
    return false;
  }

 private:
  SearchState saved_;
  unsigned power_ = 1;
  unsigned length_ = 0;
};

}  // namespace

boost::shared_ptr<ScheduleAssignHelper> ScheduleAssignHelper::genHelper(Schedule* schedule,
                                                                        const Candidates& candidates) {
  if (!schedule || candidates.empty()) return {};
  std::vector<boost::shared_ptr<Solution>> solutions;
  for (const auto& candidate : candidates) {
    const boost::shared_ptr<Resource>& resource = candidate->resource();
    if (resource && resource->takes(schedule->type())) solutions.push_back(candidate->getSolution());
  }
  if (solutions.empty()) return {};
  return TBQ_SharedNew<ScheduleAssignHelper>(schedule, std::move(solutions));
}

ScheduleAssignHelper::ScheduleAssignHelper(Schedule* schedule, std::vector<boost::shared_ptr<Solution>>&& solutions)
    : schedule_(schedule->shared_from_this()), solutions_(std::move(solutions)) {
  init();
}

ScheduleAssignHelper::~ScheduleAssignHelper() = default;

void ScheduleAssignHelper::init() {
  const std::size_t n = solutions_.size();
  free_blocks_.clear();
  if (n == 0) return;
  if (n == 1) {
    free_blocks_.push_back(solutions_[0]->getFreeTimeShared());
    return;
  }

  // The plans of the last helper made on this thread over several plans and
  // their revisions, with the blocks worked out for them.
  typedef std::vector<std::pair<const Solution*, std::uint64_t>> Key;
  struct LastIntersection {
    Key key;
    std::vector<boost::shared_ptr<const TimeBlock>> blocks;
  };
  thread_local LastIntersection last;
  Key key;
  key.reserve(n);
  for (const auto& solution : solutions_) key.emplace_back(solution.get(), solution->getRevision());
  if (key == last.key) {
    free_blocks_ = last.blocks;
    return;
  }

  std::vector<boost::shared_ptr<const TimeBlock>> own(n);
  TimeBlock common;
  for (std::size_t i = 0; i < n; ++i) {
    own[i] = solutions_[i]->getFreeTimeShared();
    common = i == 0 ? *own[i] : common.intersect(*own[i]);
  }
  for (std::size_t i = 0; i < n; ++i) {
    free_blocks_.push_back(boost::make_shared<const TimeBlock>(own[i]->intersect(common)));
  }
  last.key = std::move(key);
  last.blocks = free_blocks_;
}

std::vector<TimeBlock> ScheduleAssignHelper::getFreeBlocks() const {
  std::vector<TimeBlock> copies;
  copies.reserve(free_blocks_.size());
  for (const auto& block : free_blocks_) copies.push_back(*block);
  return copies;
}

void ScheduleAssignHelper::setTimeBlock(const TimeBlock& block) { schedule_->setTimeBlock(block); }

void ScheduleAssignHelper::setTimeBlock(TimeBlock&& block) { schedule_->setTimeBlock(std::move(block)); }

boost::optional<ptime> ScheduleAssignHelper::getSchedulesBegin() const {
  boost::optional<ptime> earliest;
  for (const auto& solution : solutions_) {
    const boost::optional<ptime> begin = solution->getSchedulesBegin();
    if (begin && (!earliest || *begin < *earliest)) earliest = begin;
  }
  return earliest;
}

boost::optional<ptime> ScheduleAssignHelper::getSchedulesEnd() const {
  boost::optional<ptime> latest;
  for (const auto& solution : solutions_) {
    const boost::optional<ptime> end = solution->getSchedulesEnd();
    if (end && (!latest || *end > *latest)) latest = end;
  }
  return latest;
}

time_duration ScheduleAssignHelper::calDur(const ptime&) const {
  const time_duration dur = schedule_->getDur();
  if (dur == time_duration(0, 0, 0)) return boost::posix_time::microseconds(1);
  return dur;
}

bool ScheduleAssignHelper::setAssigned() {
  std::vector<Solution*> entered;
  for (const auto& solution : solutions_) {
    if (solution->getResource()->isDummy()) continue;
    if (!solution->addSchedule(schedule_.get(), true)) {
      for (Solution* done : entered) done->removeSchedule(schedule_.get(), true);
      return false;
    }
    entered.push_back(solution.get());
  }
  return true;
}

void ScheduleAssignHelper::clearFromSolution() {
  bool dummyMet = false;
  for (std::size_t i = 0; i < solutions_.size(); ++i) {
    Solution& solution = *solutions_[i];
    if (solution.getResource()->isDummy()) {
      dummyMet = true;
      solution.removeSchedule(schedule_.get(), true);
      continue;
    }
    const boost::shared_ptr<TimeBlock4FixedDur> occupied = schedule_->getTimeBlock();
    if (occupied) {
      // Shared blocks are never changed: this helper changes its own copy.
      auto free = boost::make_shared<TimeBlock>(*free_blocks_[i]);
      if (free->empty()) {
        *free = occupied->getTimeBlock();
      } else {
        for (const auto& slot : occupied->getTimeBlock().time_slots_) {
          if (slot.begin_time_ != slot.end_time_) free->addSlot(slot);
        }
      }
      free_blocks_[i] = std::move(free);
    }
    solution.removeSchedule(schedule_.get(), true);
  }
  if (dummyMet) init();
}

bool ScheduleAssignHelper::isProcess() const { return schedule_->type() == ScheduleTypeEnum::processSchedule; }

boost::shared_ptr<kernel::ICounter> ScheduleAssignHelper::illegalCounter(const TimeBlock& block) const {
  const Operation* op = schedule_->getOperation();
  // Most operations count against nothing: then no share of the placement.
  if (!op || block.empty() || op->getCounters().empty()) return {};
  const boost::shared_ptr<OperationSchedule> candidate = schedule_->getOperationSchedule();
  return kernel::firstIllegalCounter(op->getCounters(), candidate.get(), block.beginTime(), block.endTime());
}

ptime ScheduleAssignHelper::resumeAfter(const kernel::ICounter& counter, const TimeBlock& block) const {
  const boost::shared_ptr<OperationSchedule> candidate = schedule_->getOperationSchedule();
  const ptime end = counter.getIllegalTimeSlot(candidate.get(), block).end_time_;
  if (!end.is_special() && end > block.beginTime()) return end;
  return block.beginTime() + seconds(1);
}

ptime ScheduleAssignHelper::resumeBefore(const kernel::ICounter& counter, const TimeBlock& block) const {
  const boost::shared_ptr<OperationSchedule> candidate = schedule_->getOperationSchedule();
  const ptime begin = counter.getIllegalTimeSlot(candidate.get(), block).begin_time_;
  if (!begin.is_special() && begin < block.endTime()) return begin;
  return block.endTime() - seconds(1);
}

bool ScheduleAssignHelper::givenByAll(const TimeBlock& block) const {
  if (block.empty()) return false;
  // A piece of an operation with a minimum piece length holds what its time
  // holds: each resource is asked with the piece standing on the block, so
  // that a resource counting units counts the ones the piece carries there.
  const bool process = isProcess();
  TimeBlock stood;
  if (process && schedule_->getTimeBlock()) stood = schedule_->getTimeBlock()->getTimeBlock();
  if (process) schedule_->setTimeBlock(block);
  bool given = true;
  for (std::size_t i = 0; given && i < solutions_.size(); ++i) {
    const kernel::SchedulesContainer* timeline = solutions_[i]->getSchedulesContainer();
    given = timeline && timeline->isBlockAvailable(*free_blocks_[i], block, schedule_.get());
  }
  if (given && process && illegalCounter(block)) given = false;
  if (process) schedule_->setTimeBlock(std::move(stood));
  return given;
}

TimeBlock ScheduleAssignHelper::narrowestAgreed(const ptime& at, bool forward) const {
  TimeBlock narrowest;
  for (std::size_t i = 0; i < solutions_.size(); ++i) {
    const Solution& plan = *solutions_[i];
    TimeBlock asked = forward ? plan.getNextTimeBlock(at, *free_blocks_[i], schedule_.get())
                              : plan.getPrevTimeBlock(at, *free_blocks_[i], schedule_.get());
    if (asked.empty() || (forward ? asked.beginTime() : asked.endTime()) != at) continue;
    if (narrowest.empty() || asked.getTotalDur() < narrowest.getTotalDur()) narrowest = std::move(asked);
  }
  if (narrowest.empty()) return {};
  return givenByAll(narrowest) ? narrowest : TimeBlock();
}

TimeBlock ScheduleAssignHelper::getTimeBlockByBegin(const ptime& t) const {
  const ptime earliestBegin = schedule_->getEarlistBeginTime();
  const ptime latestBegin = schedule_->getLatestBeginTime();
  const ptime earliestEnd = schedule_->getEarlistEndTime();
  if (isSet(earliestBegin) && earliestBegin > t) return {};
  if (isSet(latestBegin) && latestBegin < t) return {};
  TimeBlock block;
  std::size_t longest = 0;
  ptime longestEnd;
  for (std::size_t i = 0; i < solutions_.size(); ++i) {
    block = solutions_[i]->getTimeBlockByBegin(t, *free_blocks_[i], schedule_.get());
    if (block.empty()) return {};
    if (isSet(earliestEnd) && earliestEnd > block.endTime()) return {};
    if (i == 0 || block.endTime() > longestEnd) {
      longest = i;
      longestEnd = block.endTime();
    }
  }
  if (longestEnd > block.endTime()) {
    TimeBlock wide = solutions_[longest]->getTimeBlockByBegin(t, *free_blocks_[longest], schedule_.get());
    if (givenByAll(wide)) return wide;
  }
  if (isProcess() && illegalCounter(block)) return {};
  return block;
}

TimeBlock ScheduleAssignHelper::getTimeBlockByEnd(const ptime& t) const {
  const ptime latestEnd = schedule_->getLatestEndTime();
  const ptime earliestEnd = schedule_->getEarlistEndTime();
  const ptime latestBegin = schedule_->getLatestBeginTime();
  if (isSet(latestEnd) && latestEnd < t) return {};
  if (isSet(earliestEnd) && earliestEnd > t) return {};
  TimeBlock block;
  std::size_t longest = 0;
  ptime longestBegin;
  for (std::size_t i = 0; i < solutions_.size(); ++i) {
    block = solutions_[i]->getTimeBlockByEnd(t, *free_blocks_[i], schedule_.get());
    if (block.empty()) return {};
    if (isSet(latestBegin) && latestBegin < block.beginTime()) return {};
    if (i == 0 || block.beginTime() < longestBegin) {
      longest = i;
      longestBegin = block.beginTime();
    }
  }
  if (longestBegin < block.beginTime()) {
    TimeBlock wide = solutions_[longest]->getTimeBlockByEnd(t, *free_blocks_[longest], schedule_.get());
    if (givenByAll(wide)) return wide;
  }
  if (isProcess() && illegalCounter(block)) return {};
  return block;
}

// The round robin of the forward search. Run plain, the earliest-end step
// may send the search back before where it stands, and on a timeline whose
// two directions judge blocks differently (a batch timeline's joins) the
// search can come back to a state it was in: it would then go round for
// ever. A state that comes back is found by Brent's cycle detection and the
// search answers with `circling` set. Run steady, no step goes back: a block
// that ends before the earliest end moves the search at least one second
// past its begin, so the search ends at the end of the free time at the
// latest; a steady search that finds nothing logs why in one line.
TimeBlock ScheduleAssignHelper::getNextAvailableTimeBlockByBegin(const ptime& t) const {
  const auto search = [&](bool steady, bool& circling) -> TimeBlock {
    circling = false;
    ptime cur = t;
    const ptime earliestBegin = schedule_->getEarlistBeginTime();
    if (isSet(earliestBegin) && t < earliestBegin) cur = earliestBegin;
    const ptime earliestEnd = schedule_->getEarlistEndTime();
    const ptime latestBegin = schedule_->getLatestBeginTime();
    const std::size_t n = solutions_.size();
    if (n == 0) return {};

    const bool process = isProcess();
    std::size_t i = 0;
    std::size_t agree = 0;
    // The plan of the agreeing proposals whose block ends last.
    std::size_t longest = 0;
    ptime longestEnd;
    CycleWatch watch(SearchState{cur, i, agree});
    for (unsigned passes = 1;; ++passes) {
      if (passes > kMaxPasses) {
        if (!steady) {
          circling = true;
          return {};
        }
        logGaveUp("forward", t, *schedule_);
        return {};
      }
      if (!steady && watch.repeats(passes, SearchState{cur, i, agree})) {
        circling = true;
        return {};
      }
      const Solution& plan = *solutions_[i];
      TimeBlock block = plan.getNextTimeBlock(cur, *free_blocks_[i], schedule_.get());
      if (block.empty()) {
        if (steady) {
          logNoTime("forward", t, *schedule_, "no block on resource " + resourceId(plan) + " from " + text(cur));
        }
        return {};
      }
      if (steady && block.beginTime() < cur) {
        logNoTime("forward", t, *schedule_,
                  "resource " + resourceId(plan) + " answers a block before " + text(cur) + ": " +
                      text(block.beginTime()));
        return {};
      }
      if (process) {
        schedule_->setTimeBlock(block);
        if (const auto counter = illegalCounter(block)) {
          // A jump is not a proposal: the plans agreed on so far start over.
          cur = resumeAfter(*counter, block);
          agree = 0;
          continue;
        }
      }
      if (isSet(earliestEnd) && earliestEnd > block.endTime()) {
        const TimeBlock reaching = plan.getPrevTimeBlock(earliestEnd, *free_blocks_[i], schedule_.get());
        if (reaching.empty()) {
          if (!steady) LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), "反向找不到更有结果？");
          logNoTime("forward", t, *schedule_,
                    "no block on resource " + resourceId(plan) + " ends by its earliest end " + text(earliestEnd));
          return {};
        }
        agree = 0;
        // Past the refused block's begin at least, when the search must not go back.
        const ptime past = block.beginTime() + seconds(1);
        if (process) {
          if (const auto counter = illegalCounter(reaching)) {
            cur = resumeAfter(*counter, reaching);
            if (steady && cur < past) cur = past;
            continue;
          }
        }
        cur = reaching.endTime() == earliestEnd ? reaching.beginTime() : reaching.beginTime() + seconds(1);
        if (steady && cur < past) cur = past;
        continue;
      }
      if (isSet(latestBegin) && latestBegin < block.beginTime()) {
        if (steady) {
          logNoTime("forward", t, *schedule_,
                    "the earliest block on resource " + resourceId(plan) + " from " + text(cur) + " begins at " +
                        text(block.beginTime()) + ", after its latest begin " + text(latestBegin));
        }
        return {};
      }
      if (block.beginTime() == cur) {
        ++agree;
      } else {
        agree = 1;
        cur = block.beginTime();
      }
      if (agree == 1 || block.endTime() > longestEnd) {
        longest = i;
        longestEnd = block.endTime();
      }
      i = (i + 1) % n;
      if (agree != n) continue;
      if (longestEnd > block.endTime()) {
        TimeBlock wide = solutions_[longest]->getNextTimeBlock(cur, *free_blocks_[longest], schedule_.get());
        if (!wide.empty() && wide.beginTime() == cur) {
          if (process) schedule_->setTimeBlock(wide);
          if (givenByAll(wide)) return wide;
          if (process) schedule_->setTimeBlock(block);
        }
      }
      if (!process || n == 1 || givenByAll(block)) return block;
      // Each resource was asked for the units the piece held when it was
      // asked; on the agreed block it holds that block's units, which one of
      // them may not give. Asked again for those, the resources' narrowest
      // answer from the same begin is taken where all give it; else the
      // search goes on.
      if (TimeBlock narrow = narrowestAgreed(cur, true); !narrow.empty()) {
        schedule_->setTimeBlock(narrow);
        return narrow;
      }
      agree = 0;
      continue;
    }
  };
  bool circling = false;
  TimeBlock found = search(false, circling);
  if (circling) found = search(true, circling);
  return found;
}

TimeBlock ScheduleAssignHelper::getNextAvailableTimeBlock(const ptime& t) const {
  return getNextAvailableTimeBlockByBegin(t);
}

// The mirror of the forward search: run plain, the latest-begin step may send
// the search forward again; run steady, a block that begins after the latest
// begin moves the search at least one second before its end.
TimeBlock ScheduleAssignHelper::getPrevAvailableTimeBlockByEnd(const ptime& t) const {
  const auto search = [&](bool steady, bool& circling) -> TimeBlock {
    circling = false;
    ptime cur = t;
    const ptime latestEnd = schedule_->getLatestEndTime();
    if (isSet(latestEnd) && t > latestEnd) cur = latestEnd;
    const ptime earliestEnd = schedule_->getEarlistEndTime();
    const ptime latestBegin = schedule_->getLatestBeginTime();
    const std::size_t n = solutions_.size();
    if (n == 0) return {};

    const bool process = isProcess();
    bool warned = false;
    std::size_t i = 0;
    std::size_t agree = 0;
    // The plan of the agreeing proposals whose block begins first.
    std::size_t longest = 0;
    ptime longestBegin;
    CycleWatch watch(SearchState{cur, i, agree});
    for (unsigned passes = 1;; ++passes) {
      if (passes > kMaxPasses) {
        if (!steady) {
          circling = true;
          return {};
        }
        logGaveUp("backward", t, *schedule_);
        return {};
      }
      if (!steady && watch.repeats(passes, SearchState{cur, i, agree})) {
        circling = true;
        return {};
      }
      const Solution& plan = *solutions_[i];
      const TimeBlock block = plan.getPrevTimeBlock(cur, *free_blocks_[i], schedule_.get());
      if (block.empty()) {
        if (steady) {
          logNoTime("backward", t, *schedule_, "no block on resource " + resourceId(plan) + " by " + text(cur));
        }
        return {};
      }
      if (steady && block.endTime() > cur) {
        logNoTime("backward", t, *schedule_,
                  "resource " + resourceId(plan) + " answers a block after " + text(cur) + ": " +
                      text(block.endTime()));
        return {};
      }
      if (process) {
        if (const auto counter = illegalCounter(block)) {
          cur = resumeBefore(*counter, block);
          agree = 0;
          continue;
        }
      }
      if (isSet(latestBegin) && block.beginTime() > latestBegin) {
        const TimeBlock fromLatest = plan.getNextTimeBlock(latestBegin, *free_blocks_[i], schedule_.get());
        if (fromLatest.empty()) {
          // The resource's rules let nothing begin from the latest begin, but
          // a block may still begin before it: none ends after the free time's
          // first block from the latest begin, which the search goes back to.
          const TimeBlock bound = freeTimeFrom(plan, latestBegin, *free_blocks_[i], *schedule_);
          if (!bound.empty() && bound.endTime() < cur) {
            agree = 0;
            cur = bound.beginTime() == latestBegin ? bound.endTime() : bound.endTime() - seconds(1);
            continue;
          }
          if (!steady) LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), "反向找不到更有结果？");
          logNoTime("backward", t, *schedule_,
                    "no block on resource " + resourceId(plan) + " begins from its latest begin " + text(latestBegin));
          return {};
        }
        agree = 0;
        // Before the refused block's end at least, when the search must not go back.
        const ptime before = block.endTime() - seconds(1);
        if (fromLatest.endTime() == block.endTime()) {
          if (!steady) {
            LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(),
                            "time error cur_end_time:" << text(cur) << " latest_begin_time:" << text(latestBegin)
                                                       << " prev time_block:" << block.dumpAsString()
                                                       << "\n find next time block:" << fromLatest.dumpAsString());
          }
          cur = before;
          continue;
        }
        if (process) {
          if (const auto counter = illegalCounter(fromLatest)) {
            cur = resumeBefore(*counter, fromLatest);
            if (steady && cur > before) cur = before;
            continue;
          }
        }
        cur = fromLatest.beginTime() == latestBegin ? fromLatest.endTime() : fromLatest.endTime() - seconds(1);
        if (steady && cur > before) cur = before;
        if (passes > kSuspiciousPasses && !warned && !steady) {
          warned = true;
          LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(),
                          "mayby dead loop: latest_begin_time:" << text(latestBegin) << "time_block:\n"
                                                                << block.dumpAsString() << "\nsub_time_block:\n"
                                                                << fromLatest.dumpAsString());
        }
        continue;
      }
      if (isSet(earliestEnd) && earliestEnd > block.endTime()) {
        if (steady) {
          logNoTime("backward", t, *schedule_,
                    "the latest block on resource " + resourceId(plan) + " by " + text(cur) + " ends at " +
                        text(block.endTime()) + ", before its earliest end " + text(earliestEnd));
        }
        return {};
      }
      if (block.endTime() == cur) {
        ++agree;
      } else {
        agree = 1;
        cur = block.endTime();
      }
      if (agree == 1 || block.beginTime() < longestBegin) {
        longest = i;
        longestBegin = block.beginTime();
      }
      i = (i + 1) % n;
      if (agree != n) continue;
      if (longestBegin < block.beginTime()) {
        TimeBlock wide = solutions_[longest]->getPrevTimeBlock(cur, *free_blocks_[longest], schedule_.get());
        if (!wide.empty() && wide.endTime() == cur && givenByAll(wide)) return wide;
      }
      if (!process || n == 1 || givenByAll(block)) return block;
      // As forwards: asked again with the piece on the agreed block.
      schedule_->setTimeBlock(block);
      if (TimeBlock narrow = narrowestAgreed(cur, false); !narrow.empty()) return narrow;
      agree = 0;
      continue;
    }
  };
  bool circling = false;
  TimeBlock found = search(false, circling);
  if (circling) found = search(true, circling);
  return found;
}

TimeBlock ScheduleAssignHelper::getPrevAvailableTimeBlock(const ptime& t) const {
  return getPrevAvailableTimeBlockByEnd(t);
}

}  // namespace aps
