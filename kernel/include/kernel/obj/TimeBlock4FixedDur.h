#pragma once

#include <iosfwd>
#include <string>
#include <unordered_set>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>

#include "libkestrel/time/TimeBlockV2.h"
#include "libkestrel/time/TimeSlotWithEfficiency.h"

namespace Json {
class Value;
}

namespace libkestrel {
struct StringIndent;
}

namespace aps {

class JsonSink;

// The time of one schedule: the duration it is meant to take and the
// calendar slots it actually occupies. The two are deliberately independent:
// a placement engine sizes the duration first and finds slots for it later,
// and a slot list that covers more calendar than the duration (breaks,
// efficiency) is normal. Adding another record sums the durations and merges
// the slots, which is how a placement's time is built from its pieces.
class TimeBlock4FixedDur {
 public:
  typedef utility::TimeBlockV2<utility::TimeSlotWithEfficiency> Block;

  explicit TimeBlock4FixedDur(const boost::posix_time::time_duration& dur);
  TimeBlock4FixedDur(const TimeBlock4FixedDur&) = default;
  TimeBlock4FixedDur& operator=(const TimeBlock4FixedDur& other);

  const boost::posix_time::time_duration& getDur() const { return dur_; }
  void setDur(const boost::posix_time::time_duration& dur) { dur_ = dur; }

  const Block& getTimeBlock() const { return block_; }
  void setTimeBlock(const Block& block);
  void setTimeBlock(Block&& block);

  // Adds the other record's duration (special values follow the time
  // library) and its slots; zero-length slots only come along when this
  // record has none yet. A null record changes nothing.
  void addTimeBlocks(const boost::shared_ptr<TimeBlock4FixedDur>& other);

  // {"dur", "occupyTime": [{"timeBegin", "timeEnd"}]} over the merged slots;
  // unless `all`, slots not usable for `tags` are left out.
  Json::Value dump(const std::unordered_set<utility::TimeSlot::Tag>& tags, bool all) const;
  // The "occupyTime" list of `dump` alone.
  void writeOccupied(JsonSink& out, const std::unordered_set<utility::TimeSlot::Tag>& tags, bool all) const;
  void dumpAsRaw(std::ostream& out, const libkestrel::StringIndent& indent) const;
  std::string dumpAsRaw() const;

 private:
  boost::posix_time::time_duration dur_;
  Block block_;
};

}  // namespace aps
