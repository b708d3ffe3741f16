/*
 * Implements one stretch of calendar time with its block count, validity, shift and tags.
 * Placement walks through slots by handing a remaining duration to getEndTime or getBeginTime,
 * which use up what the slot can hold and leave the rest for the next one. Slots can be cut with
 * newFromThis and joined again with merge, and setBind reads or writes their fields through a
 * Binder.
 */
#include "libkestrel/time/TimeSlot.h"

#include "libkestrel/backtrace/ThrowWithTrace.h"
#include "libkestrel/time/TimeFormat.h"
#include "objweave/Binder.h"
#include "time/RangeErrorText.h"

#include <boost/assert.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include <set>
#include <stdexcept>
#include <utility>

namespace utility {

using boost::posix_time::ptime;
using boost::posix_time::time_duration;

namespace {

// Tag words of the configuration vocabulary.
const std::pair<const char*, TimeSlot::Tag> kTagNames[] = {{"frozen", TimeSlot::frozen}};

std::string supportedTagList() {
  std::string list;
  for (const auto& entry : kTagNames) {
    list += ",";
    list += entry.first;
  }
  return list;
}

}  // namespace

TimeSlot::TimeSlot()
    : begin_time_(boost::posix_time::not_a_date_time),
      end_time_(boost::posix_time::not_a_date_time),
      blockCount(1),
      locked(false),
      valid(true),
      dur(0, 0, 0) {}

TimeSlot::TimeSlot(const ptime begin, const ptime end, unsigned long blockCount, bool valid,
                   boost::shared_ptr<std::string> shift, const time_duration dur,
                   boost::shared_ptr<TimeSlot> parent)
    : begin_time_(begin),
      end_time_(end),
      blockCount(blockCount),
      locked(false),
      valid(valid),
      shift(std::move(shift)),
      dur(dur),
      parent(std::move(parent)) {
  // An empty slot with equal ends is accepted. Unset times pass too, because not_a_date_time never
  // compares as less.
  if (end < begin) {
    libkestrel::throw_with_trace(std::runtime_error(libkestrel::detail::reversedRangeText(begin, end)));
  }
}

TimeSlot::~TimeSlot() = default;

// Computed from the two ends, not from the dur field; an invalid or locked slot offers no time.
time_duration TimeSlot::getDur() const {
  if (!valid || locked) {
    return time_duration(0, 0, 0);
  }
  return end_time_ - begin_time_;
}

// Walks forward from begin_time and lowers remaining by the time used. In a slot 08:00-12:00,
// starting at 10:00 with 3h remaining returns 12:00 and leaves 1h; with 1h remaining it returns
// 11:00 and leaves zero. An invalid slot returns its end with remaining untouched, so the walk
// passes over it.
ptime TimeSlot::getEndTime(const ptime begin_time, time_duration& remaining) const {
  if (!valid) {
    return end_time_;
  }
  BOOST_ASSERT(begin_time >= begin_time_ && begin_time <= end_time_);
  const ptime candidate = begin_time + remaining;
  if (end_time_ >= candidate) {
    remaining = time_duration(0, 0, 0);
    return candidate;
  }
  remaining -= end_time_ - begin_time;
  return end_time_;
}

ptime TimeSlot::getEndTime(time_duration& remaining) const { return getEndTime(begin_time_, remaining); }

// The backward mirror of getEndTime: in a slot 08:00-12:00, going back 3h from 10:00 returns 08:00
// and leaves 1h.
ptime TimeSlot::getBeginTime(const ptime end_time, time_duration& remaining) const {
  if (!valid) {
    return begin_time_;
  }
  BOOST_ASSERT(end_time >= begin_time_ && end_time <= end_time_);
  const ptime candidate = end_time - remaining;
  if (candidate >= begin_time_) {
    remaining = time_duration(0, 0, 0);
    return candidate;
  }
  remaining -= end_time - begin_time_;
  return begin_time_;
}

ptime TimeSlot::getBeginTime(time_duration& remaining) const { return getBeginTime(end_time_, remaining); }

// Grows this slot over other when they touch at one end and agree in the attributes compared here.
// On true, other is unchanged but its time is now covered twice, so the caller has to drop it.
// Overlapping slots, or slots with a gap between them, give false.
bool TimeSlot::merge(const TimeSlot& other) {
  // Slots cut from different calendar stretches stay apart even when they touch.
  if (parent != other.parent || valid != other.valid || blockCount != other.blockCount) {
    return false;
  }
  // Shifts are compared by text, so separate string objects with equal content match, while
  // parents must be the same object.
  if (static_cast<bool>(shift) != static_cast<bool>(other.shift) || (shift && *shift != *other.shift)) {
    return false;
  }
  if (tags != other.tags) {
    return false;
  }
  if (other.begin_time_ == end_time_) {
    end_time_ = other.end_time_;
    return true;
  }
  if (other.end_time_ == begin_time_) {
    begin_time_ = other.begin_time_;
    return true;
  }
  return false;
}

// An invalid slot passes whatever its count, so a true result does not mean the slot can be used.
bool TimeSlot::hasNeedBlock(unsigned long needBlock) const { return !valid || blockCount >= needBlock; }

bool TimeSlot::isSameWithoutTime(const TimeSlot& other) const { return valid == other.valid; }

bool TimeSlot::isValid(const std::unordered_set<Tag>& acceptedTags) const {
  if (!valid) {
    return false;
  }
  // A frozen slot counts as valid only for callers that list frozen among the accepted tags.
  if (!tags.test(frozen)) {
    return true;
  }
  return acceptedTags.count(frozen) != 0;
}

// Orders by times alone: slots with equal ends are equivalent even if their counts or tags differ.
bool TimeSlot::operator<(const TimeSlot& other) const {
  if (begin_time_ != other.begin_time_) {
    return begin_time_ < other.begin_time_;
  }
  return end_time_ < other.end_time_;
}

bool TimeSlot::compareLess(const TimeSlot& a, const TimeSlot& b) { return a < b; }

// The constructor takes no tags, so they are copied afterwards. The piece starts unlocked even
// when this slot is locked, and a reversed range throws.
TimeSlot TimeSlot::newFromThis(const ptime begin, const ptime end, unsigned long count) const {
  TimeSlot piece(begin, end, count, valid, shift, dur, parent);
  piece.tags = tags;
  return piece;
}

std::string TimeSlot::dumpAsString() const {
  // A slot still waiting for its times, or an open-ended one, is dumped too.
  std::string text = "[" + libkestrel::detail::errorTimeText(begin_time_) + "," +
                     libkestrel::detail::errorTimeText(end_time_) + "], block count:" + std::to_string(blockCount) +
                     ", dur:" + libkestrel::detail::errorDurationText(getDur());
  text += valid ? ", valid" : ", invalid";
  text += locked ? ",locked," : ",unlock,";
  if (shift) {
    text += *shift;
  }
  // Highest tag position first.
  text += " tags:" + tags.to_string();
  return text;
}

void TimeSlot::setBind(objweave::Binder* binder, bool decoding) {
  binder->bind("timeBegin", begin_time_, nullptr);
  binder->bind("timeEnd", end_time_, nullptr);
  // A reversed stretch would give negative lengths and trip the placement
  // assertions later; refuse it here, where the key path names the record.
  if (decoding && end_time_ < begin_time_) {
    throw objweave::ParseErrorException("timeEnd", libkestrel::detail::reversedRangeText(begin_time_, end_time_));
  }
  binder->bind("shift", shift);
  static const unsigned long kDefaultBlockCount = 1;
  binder->bind("blockCount", blockCount, &kDefaultBlockCount);

  // Tags are read only; written back as an empty list.
  std::set<std::string> tagWords;
  binder->bind("tags", tagWords, &tagWords);
  for (const std::string& word : tagWords) {
    bool known = false;
    for (const auto& entry : kTagNames) {
      if (word == entry.first) {
        tags.set(entry.second);
        known = true;
      }
    }
    // An unknown word is logged and skipped, so the rest of the slot still loads.
    if (!known) {
      LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(),
                      "不支持的tag:" << word << " 受支持的列表参考:" << supportedTagList());
    }
  }
}

}  // namespace utility
