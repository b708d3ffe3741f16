/*
 * Keeps a duration together with the time slots it occupies, and adds up and prints such pairs.
 * setTimeBlock replaces the slots without touching the duration, while addTimeBlocks extends both.
 * dump gives JSON with merged slots, filtered by tag on request; the dumpAsRaw forms list the
 * slots as they are stored.
 */
#include "kernel/obj/TimeBlock4FixedDur.h"

#include <ostream>
#include <sstream>
#include <utility>

#include <json/value.h>

#include "kernel/utility/JsonValueBuilder.h"
#include "libkestrel/time/TimeFormat.h"
#include "libkestrel/utility/StringIndent.h"

namespace aps {

TimeBlock4FixedDur::TimeBlock4FixedDur(const boost::posix_time::time_duration& dur) : dur_(dur) {}

TimeBlock4FixedDur& TimeBlock4FixedDur::operator=(const TimeBlock4FixedDur& other) {
  if (this != &other) {
    dur_ = other.dur_;
    block_ = other.block_;
  }
  return *this;
}

void TimeBlock4FixedDur::setTimeBlock(const Block& block) { block_ = block; }

void TimeBlock4FixedDur::setTimeBlock(Block&& block) {
  block_.time_slots_ = std::move(block.time_slots_);
  // A moved-from container is left in an unspecified state, so the clear makes sure the source
  // ends up empty.
  block.time_slots_.clear();
}

void TimeBlock4FixedDur::addTimeBlocks(const boost::shared_ptr<TimeBlock4FixedDur>& other) {
  if (!other) return;
  // The duration grows even if the other side has no slots, so dur_ need not equal the time the
  // slots cover.
  dur_ = dur_ + other->dur_;
  if (other->block_.empty()) return;
  if (block_.empty()) {
    // With no slots of its own, the object takes the other block whole and addSlot is not needed.
    block_ = other->block_;
    return;
  }
  for (const auto& slot : other->block_.time_slots_) {
    // A slot that begins and ends at the same time occupies nothing and is not added.
    if (slot.begin_time_ != slot.end_time_) block_.addSlot(slot);
  }
}

// dur is written whatever the filter does; if no slot passes, occupyTime is an empty array.
Json::Value TimeBlock4FixedDur::dump(const std::unordered_set<utility::TimeSlot::Tag>& tags, bool all) const {
  JsonValueBuilder out;
  out.beginObject();
  out.key("dur");
  out.text(libkestrel::time2str(dur_));
  out.key("occupyTime");
  writeOccupied(out, tags, all);
  out.endObject();
  return out.take();
}

void TimeBlock4FixedDur::writeOccupied(JsonSink& out, const std::unordered_set<utility::TimeSlot::Tag>& tags,
                                       bool all) const {
  // merge changes its argument, so it works on a copy and the stored slots stay as they were.
  Block::TimeSlotsType merged(block_.time_slots_);
  Block::merge(merged);
  out.beginArray();
  for (const auto& slot : merged) {
    // The filter runs on the merged slots, and all set to true bypasses the tags altogether.
    if (!all && !slot.isValid(tags)) continue;
    out.beginObject();
    out.key("timeBegin");
    out.time(slot.begin_time_);
    out.key("timeEnd");
    out.time(slot.end_time_);
    out.endObject();
  }
  out.endArray();
}

void TimeBlock4FixedDur::dumpAsRaw(std::ostream& out, const libkestrel::StringIndent& indent) const {
  out << indent << "dur:" << libkestrel::time2str(dur_) << "\n";
  out << indent << "timeBlock:" << "\n";
  const libkestrel::StringIndent deeper(indent, 2);
  for (const auto& slot : block_.time_slots_) {
    out << deeper << slot.dumpAsString() << "\n";
  }
}

std::string TimeBlock4FixedDur::dumpAsRaw() const {
  std::string text = "dur:" + libkestrel::time2str(dur_) + "\n" + "timeBlock:";
  for (const auto& slot : block_.time_slots_) {
    text += slot.dumpAsString();
    text += "\n";
  }
  return text;
}

}  // namespace aps
