#pragma once

#include "libkestrel/time/MinDurInfo.h"
#include "libkestrel/time/TimeRunIndex.h"
#include "libkestrel/time/TimeSlot.h"
#include "libkestrel/time/TimeSlotWithEfficiency.h"

#include <boost/shared_ptr.hpp>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <cstddef>
#include <list>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace utility {

// An ordered run of calendar slots that never overlap, each carrying how many
// parallel units it offers: the algebra every resource timeline stands on
// (free time, the time a schedule occupies, a counter's window, the answer of
// a search). It decides how units add up where slots meet, how a removal cuts
// slots and when touching slots are the same stretch again. Every operation
// relies on the order and starts with a binary search, so a query costs a
// search plus the slots it touches and never copies the block. A removal
// either takes all the units it asks for or changes nothing: a slot that
// holds fewer units than asked is reported to the caller, because carrying
// on would book capacity that does not exist.
//
// `Slot` is utility::TimeSlot or utility::TimeSlotWithEfficiency. The slots
// are public: timelines read them in order. Whoever writes them directly
// keeps them ordered and apart.
//
// A removal leaves no touching equal slots in the block, yet joins only the
// stretch that the block's own edits since the last removal can have
// touched, so that a cut costs the slots it touches rather than a walk over
// the whole calendar. A block whose number of slots changed by a direct
// write is joined whole at its next removal; a direct write that keeps the
// number of slots must not make neighbours equal.
//
// A forward search that has restarted often jumps over the stretches of
// covered time too short for its work (TimeRunIndex), built on first need
// and kept up to date by addSlot and removeSlot. A direct write that
// changes the number of slots or the block's ends is noticed and the index
// built again; one that keeps both must not change which time the slots
// cover (counts and other attributes are free to change).
template <class Slot>
class TimeBlockV2 {
 public:
  typedef std::vector<Slot> TimeSlotsType;

  // The break-limit tags a request may pass (a slot tagged frozen is only
  // usable for a request that holds frozen) and whether a searched block may
  // only begin where a calendar slot begins.
  struct Tags {
    Tags() = default;
    // Implicit: an operation's break-limit tags are a request without the flag.
    Tags(std::unordered_set<TimeSlot::Tag> accepted, bool shiftBeginOnly = false)
        : tags(std::move(accepted)), shiftBeginOnly(shiftBeginOnly) {}

    std::unordered_set<TimeSlot::Tag> tags;
    bool shiftBeginOnly = false;
  };

  // How the duration searches count work: calendar length, or length scaled
  // by the slot's efficiency (efficiency slots only).
  enum DurType { Calendar = 0, Effective = 1 };

  TimeBlockV2() = default;
  // One valid, unlocked slot without shift, parent or tags (efficiency 1.0).
  // Throws std::runtime_error, as the slot does, when end is before begin.
  TimeBlockV2(const boost::posix_time::ptime& begin, const boost::posix_time::ptime& end,
              unsigned long blockCount);
  // Takes the caller's slots as they are: they must already be ordered and apart.
  explicit TimeBlockV2(TimeSlotsType slots) : time_slots_(std::move(slots)) {}

  bool empty() const { return time_slots_.empty(); }
  // The first slot's begin and the last slot's end; the block must not be empty.
  const boost::posix_time::ptime& beginTime() const;
  const boost::posix_time::ptime& endTime() const;

  // The part of this block inside [begin, end], every piece carrying
  // needBlock units. Slots touching the window at its edges give zero-length
  // pieces. Empty when end is before begin or when any slot the window
  // touches holds fewer than needBlock units.
  TimeBlockV2 getTimeBlock(const boost::posix_time::ptime& begin, const boost::posix_time::ptime& end,
                           unsigned long needBlock) const;

  // Working length: invalid and locked slots count nothing.
  boost::posix_time::time_duration getTotalDur() const;

  // Whether every slot of `other` that is usable for `tags` lies inside a
  // gap-free chain of this block's slots usable for `tags`.
  bool isAvailable(const TimeBlockV2& other, const Tags& tags) const;

  // The overlaps of both blocks with this block's attributes, except: valid
  // only where both are, locked where either is, the other's shift where
  // this one has none. Empty when two overlapping slots name different shifts.
  TimeBlockV2 intersect(const TimeBlockV2& other) const;

  // Adds the slot's units: counts add up where the block already has slots
  // (which keep their attributes), the slot's attributes fill the rest.
  // Touching slots are not joined here; the next removal does that.
  void addSlot(const Slot& slot);

  // Takes needBlock units away over [begin, end]; parts left with no units
  // disappear and touching equal slots are joined afterwards. Time the block
  // does not cover is ignored. Answers false, logs an ERROR and leaves the
  // block unchanged when no slot ends at or after begin, when end is before
  // begin, or when a slot in the interval holds fewer than needBlock units.
  bool removeSlot(const boost::posix_time::ptime& begin, const boost::posix_time::ptime& end,
                  unsigned long needBlock);

  // The pieces that remain of `have` when `need` (its times and count) is
  // taken out: the part before, the overlap with the reduced count (dropped
  // when nothing is left) and the part after. Assumes `have` holds enough.
  std::list<Slot> sub(const Slot& have, const Slot& need) const;

  // Joins runs of touching slots with equal attributes, in place.
  static void merge(TimeSlotsType& slots);

  // One line per slot, each ending in a line feed.
  std::string dumpAsString() const;

  // The duration searches. Each answers the pieces of a block holding `dur`
  // of work (counted by D) with needBlock units, unlocked, joined where they
  // touch with equal attributes; an empty block when none is acceptable.
  // `info` may allow a shorter block that stops at a gap (trimmed to whole
  // "minDur"s) or, forwards, at a change of shift. A block opens only in a
  // slot usable for `tags` and unlocked; once open it runs through
  // non-working slots and frozen slots the tags do not allow, which hold no
  // work and come back as non-working pieces, so that no block begins or ends
  // its work in time the request may not use.
  // A negative or special `dur`, or a rule that cannot be applied
  // (MinDurInfo::isUsable), finds nothing. Each search walks forward (or
  // backward) from one binary search and never goes back.
  //
  // At or after `begin`, restarting past slots that lack units or are locked.
  template <DurType D>
  TimeBlockV2 getNextBlock(const boost::posix_time::ptime& begin, const boost::posix_time::time_duration& dur,
                           unsigned long needBlock, const boost::shared_ptr<MinDurInfo>& info,
                           const Tags& tags) const;
  // At or before `end`; no partial block where the calendar runs out.
  template <DurType D>
  TimeBlockV2 getPrevBlock(const boost::posix_time::ptime& end, const boost::posix_time::time_duration& dur,
                           unsigned long needBlock, const boost::shared_ptr<MinDurInfo>& info,
                           const Tags& tags) const;
  // Exactly from `begin`, over touching slots only.
  template <DurType D>
  TimeBlockV2 getBlockDurByBegin(const boost::posix_time::ptime& begin, const boost::posix_time::time_duration& dur,
                                 unsigned long needBlock, const boost::shared_ptr<MinDurInfo>& info,
                                 const Tags& tags) const;
  // Exactly up to `end`, over touching slots only.
  template <DurType D>
  TimeBlockV2 getBlockDurByEnd(const boost::posix_time::ptime& end, const boost::posix_time::time_duration& dur,
                               unsigned long needBlock, const boost::shared_ptr<MinDurInfo>& info,
                               const Tags& tags) const;

  TimeSlotsType time_slots_;

 private:
  typedef typename TimeSlotsType::iterator Iterator;

  // Appends to `out` what remains of `have` once needBlock units are taken
  // over [reqBegin, reqEnd].
  static void cut(const Slot& have, const boost::posix_time::ptime& reqBegin,
                  const boost::posix_time::ptime& reqEnd, unsigned long needBlock, TimeSlotsType& out);
  // addSlot's work on the slots alone.
  void addSlotSlots(const Slot& slot);
  // Replaces [first, last) of the slots by `pieces`, moving the tail once.
  void replace(Iterator first, Iterator last, TimeSlotsType& pieces);
  // Joins runs of touching equal slots among slots [from, to), as merge does.
  static void mergeRun(TimeSlotsType& slots, std::size_t from, std::size_t to);
  // Widens the stretch to join after slots [at, at + replaced) were replaced
  // by `inserted` slots.
  void noteReplaced(std::size_t at, std::size_t replaced, std::size_t inserted);

  // The run index, in step with the slots (built when missing or out of
  // step); null when the slots hold special times.
  TimeRunIndexHolder::EntryPtr runIndex() const;
  // The index before an edit when it is in step with the slots, else none
  // (and the stale one is dropped).
  TimeRunIndexHolder::EntryPtr runIndexBeforeEdit();
  // Brings `entry` up to date after the covered time changed inside [lo, hi) only.
  void updateRunIndex(TimeRunIndexHolder::Entry& entry, const boost::posix_time::ptime& lo,
                      const boost::posix_time::ptime& hi);
  TimeRunIndexHolder::Shape shape() const;

  // Every pair of touching equal neighbours lies among slots [unjoinedFrom_,
  // unjoinedTo_), as long as the block holds knownSize_ slots; any other
  // size means that no stretch is known and the whole block is joined.
  static constexpr std::size_t kUnknownSize = static_cast<std::size_t>(-1);
  std::size_t unjoinedFrom_ = 0;
  std::size_t unjoinedTo_ = 0;
  std::size_t knownSize_ = kUnknownSize;
  TimeRunIndexHolder runs_;
};

// Whether `pieces`, holding `consumed` work, are acceptable as a partial
// block under `info`; when they are, the work beyond the last whole "minDur"
// is trimmed off their far end (the back, or the front when fromFront).
template <class Slot, typename TimeBlockV2<Slot>::DurType D>
bool processMinDur(typename TimeBlockV2<Slot>::TimeSlotsType& pieces,
                   const boost::posix_time::time_duration& consumed, const boost::shared_ptr<MinDurInfo>& info,
                   bool fromFront);

// Whether a forward block holding `consumed` work must end before `next`
// because the shift changes there and `info` splits by shift; when it ends,
// the work beyond the last whole "unit" is trimmed off the back.
template <class Slot, typename TimeBlockV2<Slot>::DurType D>
bool splitForward(typename TimeBlockV2<Slot>::TimeSlotsType& pieces, const Slot& next,
                  boost::shared_ptr<std::string> prevShift, const boost::shared_ptr<MinDurInfo>& info,
                  const boost::posix_time::time_duration& consumed);

// The two slot kinds are instantiated once, in the library's own source
// (with the definitions of libkestrel/time/imp/TimeBlockV2Imp.h); users
// compile the declarations only. Searches that count effective work need
// efficiency slots.
extern template class TimeBlockV2<TimeSlot>;
extern template class TimeBlockV2<TimeSlotWithEfficiency>;

#define APS_TIMEBLOCKV2_SEARCHES(PREFIX, SLOT, D)                                                                  \
  PREFIX template TimeBlockV2<SLOT> TimeBlockV2<SLOT>::getNextBlock<TimeBlockV2<SLOT>::D>(                         \
      const boost::posix_time::ptime&, const boost::posix_time::time_duration&, unsigned long,                      \
      const boost::shared_ptr<MinDurInfo>&, const Tags&) const;                                                    \
  PREFIX template TimeBlockV2<SLOT> TimeBlockV2<SLOT>::getPrevBlock<TimeBlockV2<SLOT>::D>(                         \
      const boost::posix_time::ptime&, const boost::posix_time::time_duration&, unsigned long,                      \
      const boost::shared_ptr<MinDurInfo>&, const Tags&) const;                                                    \
  PREFIX template TimeBlockV2<SLOT> TimeBlockV2<SLOT>::getBlockDurByBegin<TimeBlockV2<SLOT>::D>(                   \
      const boost::posix_time::ptime&, const boost::posix_time::time_duration&, unsigned long,                      \
      const boost::shared_ptr<MinDurInfo>&, const Tags&) const;                                                    \
  PREFIX template TimeBlockV2<SLOT> TimeBlockV2<SLOT>::getBlockDurByEnd<TimeBlockV2<SLOT>::D>(                     \
      const boost::posix_time::ptime&, const boost::posix_time::time_duration&, unsigned long,                      \
      const boost::shared_ptr<MinDurInfo>&, const Tags&) const;                                                    \
  PREFIX template bool processMinDur<SLOT, TimeBlockV2<SLOT>::D>(TimeBlockV2<SLOT>::TimeSlotsType&,                \
                                                                 const boost::posix_time::time_duration&,          \
                                                                 const boost::shared_ptr<MinDurInfo>&, bool);      \
  PREFIX template bool splitForward<SLOT, TimeBlockV2<SLOT>::D>(                                                   \
      TimeBlockV2<SLOT>::TimeSlotsType&, const SLOT&, boost::shared_ptr<std::string>,                               \
      const boost::shared_ptr<MinDurInfo>&, const boost::posix_time::time_duration&);

APS_TIMEBLOCKV2_SEARCHES(extern, TimeSlot, Calendar)
APS_TIMEBLOCKV2_SEARCHES(extern, TimeSlotWithEfficiency, Calendar)
APS_TIMEBLOCKV2_SEARCHES(extern, TimeSlotWithEfficiency, Effective)

}  // namespace utility
