/*
 * Keeps one resource's plan as two parts that change together: a timeline of placed pieces and a
 * block of the time and units still free. init starts from the resource's fixed timeline and works
 * out the free block by taking the listed pieces out of the calendar. After that, addSchedule cuts
 * pieces out of the free block and removeSchedule gives them back. Each change to the free block
 * draws a new revision, so a revision can stand for a state of the plan. Searches for time blocks
 * are passed on to the timeline.
 */
#include "kernel/obj/Solution.h"

#include <algorithm>
#include <atomic>

#include <exception>
#include <sstream>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "kernel/obj/FrozenWorkGuard.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/Spec.h"
#include "kernel/obj/SpecKey.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/obj/WorkSchedule.h"
#include "kernel/schedulesContainer/SchedulesContainer.h"
#include "kernel/schedulesContainer/SchedulesContainerFactory.h"
#include "kernel/schedulesContainer/SchedulesContainerWithoutLimits.h"
#include "libkestrel/time/TimeFormat.h"

namespace aps {

using boost::posix_time::ptime;

namespace {

std::string operationIdOf(const Schedule& schedule) {
  if (schedule.getOperation()) return schedule.getOperation()->getId();
  return schedule.getOperationId() ? *schedule.getOperationId() : std::string();
}

}  // namespace

// `reached` is how far the range is covered without a hole. With slots 08-10 and 10-12 of 2 units,
// asking for 2 units over 09-11 moves it from 09 to 10 to 12 and answers true; if the second slot
// began at 10:30, the gap after 10 would answer false. An empty or reversed range is held whatever
// the units.
bool Solution::holds(const Block& block, const ptime& begin, const ptime& end, unsigned long units) {
  if (!(begin < end)) return true;
  const auto& slots = block.time_slots_;
  // The binary search needs the slots in time order without overlaps. A slot ending exactly at
  // `begin` is passed over, because it offers nothing from there on.
  auto it = std::upper_bound(slots.begin(), slots.end(), begin,
                             [](const ptime& t, const utility::TimeSlotWithEfficiency& s) { return t < s.end_time_; });
  ptime reached = begin;
  for (; it != slots.end() && it->begin_time_ < end; ++it) {
    if (reached < it->begin_time_ || it->blockCount < units) return false;
    reached = it->end_time_;
    if (!(reached < end)) return true;
  }
  return false;
}

namespace {

// The calendar's slots over exactly [begin, end], each carrying `units`;
// empty when the calendar leaves a hole there or offers fewer units.
Solution::Block slice(const Solution::Block& calendar, const ptime& begin, const ptime& end, unsigned long units) {
  Solution::Block out;
  // Checking the whole range first means the caller gets either all of it or an empty block, never
  // a part.
  if (!(begin < end) || !Solution::holds(calendar, begin, end, units)) return out;
  const auto& slots = calendar.time_slots_;
  auto it = std::upper_bound(slots.begin(), slots.end(), begin,
                             [](const ptime& t, const utility::TimeSlotWithEfficiency& s) { return t < s.end_time_; });
  for (; it != slots.end() && it->begin_time_ < end; ++it) {
    // The outer slots are clipped to the range: a calendar slot 08-12 asked for 09-11 yields one
    // slot 09-11.
    out.time_slots_.push_back(it->newFromThis(std::max(it->begin_time_, begin), std::min(it->end_time_, end), units));
  }
  return out;
}

// Takes `units` out of `free` over [begin, end]. Where a slot holds fewer
// (fixed work that needs more than the resource offers, or more than other
// fixed work leaves), the piece takes all the slot has: nothing else can
// join it there. Time `free` does not cover is ignored. False when the piece
// did not get all its units somewhere.
bool takeUpTo(Solution::Block& free, const ptime& begin, const ptime& end, unsigned long units) {
  if (!(begin < end)) return free.removeSlot(begin, end, units);
  const auto& slots = free.time_slots_;
  auto first = std::upper_bound(slots.begin(), slots.end(), begin,
                                [](const ptime& t, const utility::TimeSlotWithEfficiency& s) { return t < s.end_time_; });
  auto last = first;
  bool fewer = false;
  for (; last != slots.end() && last->begin_time_ < end; ++last) fewer = fewer || last->blockCount < units;
  // When no touched slot is short, one removal covers the whole range, including the case where no
  // slot is touched at all.
  if (!fewer) return free.removeSlot(begin, end, units);
  // The ranges are noted before anything is removed, because removeSlot changes the list the
  // iterators walk. For 3 units over 08-12, with 5 free in 08-10 and 1 free in 10-12, the entries
  // are 3 and 1, and the result is false.
  std::vector<std::pair<std::pair<ptime, ptime>, unsigned long>> takes;
  for (auto it = first; it != last; ++it) {
    takes.push_back({{std::max(it->begin_time_, begin), std::min(it->end_time_, end)}, std::min(it->blockCount, units)});
  }
  for (const auto& [when, count] : takes) free.removeSlot(when.first, when.second, count);
  return false;
}

bool carriesSpec(const Operation* op, const SpecKey& key) { return op->getSpec(key) != nullptr; }

// Whether an operation later in the routing carries the spec; every
// operation is visited once even where routings join again.
bool laterCarries(const Operation* op, const SpecKey& key) {
  // The starting operation counts as seen but is not tested itself, so a routing that leads back
  // to it does not report its own spec as a later one.
  std::vector<const Operation*> todo{op};
  std::set<const Operation*> seen{op};
  while (!todo.empty()) {
    const Operation* current = todo.back();
    todo.pop_back();
    const auto& nexts = current->getNext4Routing();
    if (!nexts) continue;
    for (const Operation* next : *nexts) {
      if (!next || !seen.insert(next).second) continue;
      if (carriesSpec(next, key)) return true;
      todo.push_back(next);
    }
  }
  return false;
}

}  // namespace

namespace {

// Revisions are unique across all plans, so a revision names one state of
// one plan even when a later plan reuses an earlier one's address.
std::uint64_t nextRevision() {
  // The counter is atomic, so plans built on different threads cannot draw the same number. The
  // first number given out is 1.
  static std::atomic<std::uint64_t> last(0);
  return last.fetch_add(1) + 1;
}

}  // namespace

// Makes a shell for copy() to fill; methods that work through the resource or the timeline need
// those to be set first.
Solution::Solution() : free_(boost::make_shared<Block>()), revision_(nextRevision()) {}

Solution::Solution(Resource* resource, bool initialise)
    : resource_(resource), free_(boost::make_shared<Block>()), revision_(nextRevision()) {
  if (initialise) init();
}

// Copies the block before writing if anyone else holds it, so a state kept elsewhere stays as it
// was. The revision changes even if the edit that follows alters nothing. Take the reference anew
// for each change, since a later call may replace the block.
Solution::Block& Solution::editFree() {
  revision_ = nextRevision();
  if (free_.use_count() > 1) free_ = boost::make_shared<Block>(*free_);
  return *free_;
}

Solution::~Solution() = default;

// Takes both parts as they are, without checking them against each other, so they must come from
// the same state of this resource's plan. The caller may keep its pointer to the free block,
// because editFree copies a shared block before changing it.
void Solution::restoreState(std::unique_ptr<kernel::SchedulesContainer> timeline, boost::shared_ptr<Block> free) {
  timeline_ = std::move(timeline);
  free_ = std::move(free);
  revision_ = nextRevision();
}

// The fixed timeline is cloned so that adding to or removing from the plan leaves the resource's
// own list alone. The timeline must be in place before resetTimeBlocks, which reads it.
void Solution::init() {
  const kernel::SchedulesContainer* fixed = resource_->getFixedSchedulesContainer();
  timeline_ = fixed ? fixed->clone() : kernel::SchedulesContainerFactory::create(resource_);
  resetTimeBlocks();
}

// Rebuilds the free block from nothing, so earlier cuts are forgotten and only what the timeline
// lists is taken out. Without a timeline, the whole calendar stays free.
void Solution::resetTimeBlocks() {
  revision_ = nextRevision();
  if (resource_->isInfinity()) {
    // An infinite resource ignores its calendar and gets a single slot of one unit from 1990 to
    // 9999.
    free_ = boost::make_shared<Block>(ptime(boost::gregorian::date(1990, 1, 1)),
                                      ptime(boost::gregorian::date(9999, 1, 1)), 1);
  } else {
    free_ = boost::make_shared<Block>(resource_->availableTimes);
  }
  if (!timeline_) return;
  for (const Schedule* schedule : timeline_->getSchedules()) {
    std::size_t units = 0;
    bool done = false;
    std::string reason;
    // One piece that fails must not stop the rebuild: it is logged, stays on the timeline, and the
    // loop goes on. If getCount was what threw, the message shows 0 units.
    try {
      units = resource_->getCount(*schedule);
      done = takeUpTo(*free_, schedule->beginTime(), schedule->endTime(), units);
    } catch (const std::exception& error) {
      reason = error.what();
    }
    if (!done) {
      LOG4CPLUS_WARN(log4cplus::Logger::getRoot(),
                     "在资源:" << resource_->resourceId << "删除工序时间错误,工序为:" << operationIdOf(*schedule)
                               << " 时间范围:[" << libkestrel::time2str(schedule->beginTime()) << ","
                               << libkestrel::time2str(schedule->endTime()) << "|" << units
                               << (reason.empty() ? "" : " ") << reason);
    }
  }
}

// Breaks an operation placement into the work pieces whose type this resource takes. The result
// may be empty, and then fits and addSchedule both answer true without touching the free block.
std::vector<Schedule*> Solution::piecesOf(Schedule* schedule) const {
  std::vector<Schedule*> pieces;
  if (schedule->type() == ScheduleTypeEnum::operationSchedule) {
    for (WorkSchedule* piece : schedule->getWorkSchedules()) {
      if (resource_->takes(piece->type())) pieces.push_back(piece);
    }
  } else if (resource_->takes(schedule->type())) {
    pieces.push_back(schedule);
  }
  return pieces;
}

// Tries a placement without changing the plan. With one unit free over 08-12 and one-unit pieces
// 08-10 and 09-11, the first fits, but the second fails because 09-10 is gone from `left`.
bool Solution::fits(Schedule* schedule) const {
  const std::vector<Schedule*> pieces = piecesOf(schedule);
  // Pieces of one placement may overlap each other, so from the second on
  // each is tried on what the ones before it would leave.
  Block left;
  const Block* free = free_.get();
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Schedule& piece = *pieces[i];
    const std::size_t units = resource_->getCount(piece);
    if (units == 0 || !(piece.beginTime() < piece.endTime())) continue;
    if (!holds(*free, piece.beginTime(), piece.endTime(), units)) return false;
    if (i + 1 == pieces.size()) break;
    // The copy is put off until a further piece needs it, so a placement of one piece is tested on
    // the plan's own block at no extra cost.
    if (free != &left) {
      left = *free_;
      free = &left;
    }
    left.removeSlot(piece.beginTime(), piece.endTime(), units);
  }
  return true;
}

// Answers false with the free block untouched when the units are not there. A piece that needs no
// units or has no length succeeds without drawing a new revision.
bool Solution::cut(const Schedule& piece) {
  const std::size_t units = resource_->getCount(piece);
  if (units == 0 || !(piece.beginTime() < piece.endTime())) return true;
  if (!holds(*free_, piece.beginTime(), piece.endTime(), units)) {
    LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(),
                    "resource:" << resource_->resourceId << " has no free capacity for operation:"
                                << operationIdOf(piece) << " [" << libkestrel::time2str(piece.beginTime()) << ","
                                << libkestrel::time2str(piece.endTime()) << "|" << units
                                << "], schedule not added");
    return false;
  }
  // editFree is called only after the check has passed, so a refused piece costs neither a copy of
  // the block nor a revision.
  return editFree().removeSlot(piece.beginTime(), piece.endTime(), units);
}

void Solution::giveBack(const Schedule& piece) {
  const std::size_t units = resource_->getCount(piece);
  // What took nothing gives nothing back.
  if (units == 0 || !(piece.beginTime() < piece.endTime())) return;
  // What returns is cut from the calendar, not from the piece's own slots. If the calendar has a
  // hole in that range or offers fewer units than the piece needs, nothing is given back and a
  // warning is logged.
  Block back = slice(resource_->availableTimes, piece.beginTime(), piece.endTime(), units);
  if (back.empty()) {
    LOG4CPLUS_WARN(log4cplus::Logger::getRoot(), "从资源:" << resource_->resourceId << "上删除工序:"
                                                           << operationIdOf(piece) << "任务，时间块为空 !");
    return;
  }
  Block& free = editFree();
  if (free.empty()) {
    free = std::move(back);
    return;
  }
  for (const auto& slot : back.time_slots_) free.addSlot(slot);
}

// Assignment comes first, so a schedule already assigned to this resource throws before the plan
// changes. Each piece must be cut from the free block before it is listed, which keeps a refused
// piece off the timeline.
bool Solution::addSchedule(Schedule* schedule, bool assign) {
  if (assign) schedule->assign2Resource(resource_);
  const std::vector<Schedule*> pieces = piecesOf(schedule);
  std::size_t entered = 0;
  for (; entered < pieces.size(); ++entered) {
    if (!cut(*pieces[entered])) break;
    timeline_->addSchedule(pieces[entered]);
  }
  if (entered == pieces.size()) return true;
  // All or nothing: a placement half on the plan would be neither placed
  // nor free.
  while (entered > 0) {
    // `entered` stands at the refused piece, which was neither cut nor listed, so the undo begins
    // with the one before it. With three pieces and the third refused, it is 2, and the undo
    // handles index 1, then 0.
    Schedule* piece = pieces[--entered];
    timeline_->removeSchedule(piece);
    giveBack(*piece);
  }
  if (assign) schedule->removeResource(resource_);
  return false;
}

// The timeline is asked first: a piece it does not list must not give time back, or the free block
// would gain units nobody had taken.
bool Solution::removePiece(Schedule* piece, bool release) {
  if (!timeline_ || !timeline_->removeSchedule(piece)) return false;
  if (release) piece->removeResource(resource_);
  giveBack(*piece);
  return true;
}

bool Solution::removeSchedule(Schedule* schedule, bool release) {
  // Frozen work is guarded on the plan its resource works with; a copy a
  // solver builds is its own.
  if (resource_ && resource_->getCurentSolution().get() == this) {
    frozen_work::refuse(*resource_, *schedule, "take down");
  }
  if (schedule->type() != ScheduleTypeEnum::operationSchedule) return removePiece(schedule, release);
  // The resource is released once, on the placement that addSchedule assigned; its pieces are
  // therefore removed without a release of their own.
  if (release) schedule->removeResource(resource_);
  // A piece that is not found does not end the loop. The others still come off, and false tells
  // the caller that the removal was incomplete. A placement with no pieces for this resource
  // answers true.
  bool all = true;
  for (Schedule* piece : piecesOf(schedule)) {
    if (!removePiece(piece, false)) all = false;
  }
  return all;
}

// The target gets its own free block and timeline, so later additions and removals on one plan do
// not show in the other. Only the resource is shared, and the target draws its own revision
// although its content is the same.
void Solution::copy(boost::shared_ptr<Solution>& target) const {
  target->resource_ = resource_;
  target->free_ = boost::make_shared<Block>(*free_);
  target->revision_ = nextRevision();
  target->timeline_ = timeline_ ? timeline_->clone() : nullptr;
}

boost::shared_ptr<Solution> Solution::clone() const {
  boost::shared_ptr<Solution> copied = boost::make_shared<Solution>();
  copy(copied);
  return copied;
}

boost::optional<ptime> Solution::getSchedulesBegin() const {
  if (!timeline_) return boost::none;
  // The timelines of the kernel give their ends without laying the list out.
  if (const auto* ordered = dynamic_cast<const kernel::SchedulesContainerWithoutLimits*>(timeline_.get())) {
    const Schedule* first = ordered->first();
    return first ? boost::optional<ptime>(first->beginTime()) : boost::none;
  }
  if (timeline_->getSchedules().empty()) return boost::none;
  return timeline_->getSchedules().front()->beginTime();
}

// Takes the end of the last piece in timeline order; ends are not compared across pieces.
boost::optional<ptime> Solution::getSchedulesEnd() const {
  if (!timeline_) return boost::none;
  if (const auto* ordered = dynamic_cast<const kernel::SchedulesContainerWithoutLimits*>(timeline_.get())) {
    const Schedule* last = ordered->last();
    return last ? boost::optional<ptime>(last->endTime()) : boost::none;
  }
  if (timeline_->getSchedules().empty()) return boost::none;
  return timeline_->getSchedules().back()->endTime();
}

// Gives the begin of the last piece that may still move. If C is locked in the order A, B, C, the
// answer is B's begin; when nothing is movable there is no value.
boost::optional<ptime> Solution::getBackScheduleBegin() const {
  if (!timeline_) return boost::none;
  // Work without an operation was read as a fixed placement: it never moves.
  const auto movable = [](const Schedule& schedule) {
    const Operation* op = schedule.getOperation();
    return op && op->getStatus() != Operation::StatusEnum::locked;
  };
  // The kernel's timelines are read from their end as they stand: a layout
  // of the list would copy every schedule of the resource after each change.
  if (const auto* ordered = dynamic_cast<const kernel::SchedulesContainerWithoutLimits*>(timeline_.get())) {
    const Schedule* last = ordered->lastWhere(movable);
    return last ? boost::optional<ptime>(last->beginTime()) : boost::none;
  }
  const auto& schedules = timeline_->getSchedules();
  for (auto it = schedules.rbegin(); it != schedules.rend(); ++it) {
    if (movable(**it)) return (*it)->beginTime();
  }
  return boost::none;
}

// Writes the plan as text for reading. Pieces without an operation and operations in processing
// are left out, so the list can be shorter than the timeline. A missing order, product or spec
// prints as empty text, and a missing or empty series as nil.
std::string Solution::dumpSummaryInfo(bool withFreeTime) const {
  std::ostringstream out;
  out << std::boolalpha;
  out << "resourceId:" << resource_->resourceId << " code:" << resource_->resourceCode
      << ",line:" << resource_->line << ",mainResource:"
      << (resource_->resourceType == ResourceTypeEnum::mainResource) << "\n";
  out << "operations:\n";
  SpecKey film;
  film.name = "膜系";
  if (timeline_) {
    for (const Schedule* schedule : timeline_->getSchedules()) {
      const Operation* op = schedule->getOperation();
      if (!op || op->getStatus() == Operation::StatusEnum::processing) continue;
      const Spec* own = op->getSpec(film);
      const boost::shared_ptr<WorkOrder> order = op->getWorkOrder();
      const boost::shared_ptr<Product> product = order ? order->product : boost::shared_ptr<Product>();
      out << "    Key:" << op->getId() << ",AssignedIndex:" << op->getAssignedIndex()
          << " dumo:" << laterCarries(op, film) << ",value:" << (own ? own->getValueStr() : std::string())
          << " pty:" << op->getPriority() << ",TimeRange[" << libkestrel::time2str(schedule->beginTime()) << ","
          << libkestrel::time2str(schedule->endTime()) << "]:Count:" << resource_->getCount(*schedule)
          << ",Dur:" << libkestrel::time2str(schedule->getDur()) << ",Code:" << op->getCode()
          << ",WOCode:" << (order ? order->id : std::string())
          << ",P_Code:" << (product ? product->productCode : std::string()) << " serices:"
          << (product && product->productSeries && !product->productSeries->empty() ? *product->productSeries
                                                                                    : std::string("nil"))
          << ",Type:" << ScheduleTypeEnum::enum_str_info[schedule->type()] << ", Status:"
          << (op->getStatus() != Operation::StatusEnum::locked ? "UnLocked" : "Locked") << "\n";
    }
  }
  if (withFreeTime) {
    out << "availableTime:\n";
    for (const auto& slot : free_->time_slots_) out << slot.dumpAsString() << "\n";
  }
  return out.str();
}

// The list belongs to the timeline, so the plan must have one, and the reference should not be
// kept beyond its replacement.
const std::vector<Schedule*>& Solution::getAllSchedules() const { return timeline_->getSchedules(); }

bool Solution::isBlockAvailable(const Block& block, const Schedule& schedule) const {
  return timeline_->isBlockAvailable(*free_, block, &schedule);
}

// Unlike isBlockAvailable, which tests against the plan's own free block, this search and the
// three below work on the `free` block the caller passes in.
Solution::Block Solution::getNextTimeBlock(const ptime& t, const Block& free, const Schedule* schedule) const {
  return timeline_->getNextTimeBlock(t, free, schedule);
}

Solution::Block Solution::getPrevTimeBlock(const ptime& t, const Block& free, const Schedule* schedule) const {
  return timeline_->getPrevTimeBlock(t, free, schedule);
}

Solution::Block Solution::getTimeBlockByBegin(const ptime& t, const Block& free, const Schedule* schedule) const {
  return timeline_->getTimeBlockByBegin(t, free, schedule);
}

Solution::Block Solution::getTimeBlockByEnd(const ptime& t, const Block& free, const Schedule* schedule) const {
  return timeline_->getTimeBlockByEnd(t, free, schedule);
}

}  // namespace aps
