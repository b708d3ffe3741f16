#pragma once

#include "libkestrel/time/PlainTimeSlot.h"

#include <iosfwd>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace libkestrel {

struct StringIndent;

// A piece of working time made of plain slots that are ordered and never
// overlap; adding merges what touches, so slots touch only where an empty
// range was cut out of one. It is the algebra planning code needs on such
// time: add and cut stretches, intersect, look for free stretches, find the
// time a given amount of work occupies forwards or backwards from a point,
// and answer per-day questions. The searches from a point rely on the order
// (binary search on slot ends); the vector constructors take the caller's
// slots unchecked.
class TimeBlock {
 public:
  typedef std::pair<boost::posix_time::ptime, boost::posix_time::ptime> Range;

  TimeBlock();
  explicit TimeBlock(const std::vector<TimeSlot>& slots);
  explicit TimeBlock(std::vector<TimeSlot>&& slots);
  // Throws as addTimeBlock does when end is before begin.
  TimeBlock(const boost::posix_time::ptime& begin, const boost::posix_time::ptime& end);

  // Adds [bstart, end], merging with every slot it overlaps or touches.
  // Throws std::runtime_error when end is before bstart; an empty stretch is ignored.
  void addTimeBlock(boost::posix_time::ptime bstart, boost::posix_time::ptime end);
  void addTimeBlocks(const TimeBlock& other);
  // Cuts [begin, end] (begin <= end) out of the block.
  void removeTimeBlock(boost::posix_time::ptime begin, boost::posix_time::ptime end);
  void removeTimeBlock(const TimeBlock& other);

  // Common part of two ranges: false, and `out` untouched, when they are
  // apart; ranges that only touch give true with a zero-length part.
  static bool intersection(const Range& a, const Range& b, Range* out);
  TimeBlock intersection(const boost::posix_time::ptime& begin, const boost::posix_time::ptime& end) const;
  bool hasIntersection(const boost::posix_time::ptime& begin, const boost::posix_time::ptime& end) const;
  bool overlap(const boost::posix_time::ptime& start, const boost::posix_time::ptime& end) const;

  // One slot contains the whole range.
  bool haveBlock(boost::posix_time::ptime begin, boost::posix_time::ptime end) const;
  // One slot shares at least `duration` with the range.
  bool haveBlock(boost::posix_time::ptime begin, boost::posix_time::ptime end,
                 boost::posix_time::time_duration duration) const;
  bool haveFullDay(boost::gregorian::date day) const;
  bool haveCompleteDays(const boost::posix_time::ptime& begin, const boost::posix_time::ptime& end,
                        int count) const;

  boost::posix_time::time_duration getTotalDur() const;
  boost::posix_time::time_duration getTotalDur(const boost::posix_time::ptime& statistical_time_begin,
                                               const boost::posix_time::ptime& statistical_time_end) const;
  // The days from `first` to `last`, both included.
  boost::posix_time::time_duration getTotalDur(const boost::gregorian::date& first,
                                               const boost::gregorian::date& last) const;

  // The working time of `duration` from `position` forwards; empty when the
  // block runs out first.
  TimeBlock getBlockAtPos4Dur(const boost::posix_time::ptime& position,
                              const boost::posix_time::time_duration& duration) const;
  // The working time of `duration` ending at `position`; empty when the
  // block runs out first.
  TimeBlock getBlockAtPos4DurByEnd(const boost::posix_time::ptime& position,
                                   const boost::posix_time::time_duration& duration) const;

  // First slot whose end is not earlier than `t`.
  static std::vector<TimeSlot>::const_iterator lowerBound(const std::vector<TimeSlot>& slots,
                                                          const boost::posix_time::ptime& t);

  // Per day of [date_begin, date_end]: wholly covered by one slot.
  std::vector<bool> getFullDayInvolveStatus(boost::gregorian::date date_begin,
                                            boost::gregorian::date date_end) const;
  // Per day of [date_begin, date_end]: touched by some slot (a slot ending at
  // midnight touches the day it ends on).
  std::vector<bool> getInvolveStatus(boost::gregorian::date date_begin, boost::gregorian::date date_end) const;
  std::vector<boost::gregorian::date> getAllDates() const;
  std::vector<boost::gregorian::date> getDatesContainFullDay() const;
  std::map<boost::gregorian::date, boost::posix_time::time_duration> getStatisticByDay() const;

  std::string dumpAsString() const;
  void dumpAsRaw(std::ostream& os, const StringIndent& indent) const;

  // The shared empty block. A function-local static rather than a static
  // member: this library is compiled into several shared objects, and a
  // namespace-scope object would be built and destroyed once per object on
  // the one symbol they all bind to.
  static const TimeBlock& empty_block();

  std::vector<TimeSlot> timeslots;
};

}  // namespace libkestrel
