#pragma once

#include "libkestrel/utility/TriviallyRelocatable.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>

#include <bitset>
#include <cstddef>
#include <string>
#include <unordered_set>

namespace objweave {
class Binder;
}

namespace utility {

// One stretch of a resource's working calendar: when it runs, how many units
// of capacity it offers, whether it may be used at all, which shift it belongs
// to and which tags restrict who may use it. Timelines place work through a
// slot forwards and backwards, cut slots into pieces and join equal
// neighbours again; the slot decides how much of a piece of work fits and
// whether two neighbours are the same stretch of calendar. Fields are public
// because the timelines read and carry every one of them. Not the bare
// interval of the same name: libkestrel::TimeSlot
// (libkestrel/time/PlainTimeSlot.h) is the unit of a TimeBlock.
class TimeSlot {
 public:
  // Tag bit positions. Only `frozen` has a name in configuration files; the
  // other two positions exist in the tag set but nothing assigns them.
  enum Tag { reserved0 = 0, reserved1 = 1, frozen = 2 };
  static constexpr std::size_t kTagCount = 3;
  using TagBits = std::bitset<kTagCount>;

  // A slot to be filled by binding: not-a-date-time times, one unit, valid.
  TimeSlot();
  // Throws std::runtime_error (with a captured stack) when end is before begin.
  TimeSlot(const boost::posix_time::ptime begin, const boost::posix_time::ptime end,
           unsigned long blockCount, bool valid, boost::shared_ptr<std::string> shift,
           const boost::posix_time::time_duration dur, boost::shared_ptr<TimeSlot> parent);
  virtual ~TimeSlot();
  TimeSlot(const TimeSlot&) = default;
  TimeSlot& operator=(const TimeSlot&) = default;
  TimeSlot(TimeSlot&&) = default;
  TimeSlot& operator=(TimeSlot&&) = default;

  // Usable length: zero for an invalid or locked slot.
  boost::posix_time::time_duration getDur() const;

  // Forward placement from begin_time (which must lie inside the slot): the
  // time at which the remaining work ends here, lowering remaining by what the
  // slot takes. An invalid slot takes nothing and answers its end.
  boost::posix_time::ptime getEndTime(const boost::posix_time::ptime begin_time,
                                      boost::posix_time::time_duration& remaining) const;
  boost::posix_time::ptime getEndTime(boost::posix_time::time_duration& remaining) const;
  // Backward placement ending at end_time; the mirror of getEndTime.
  boost::posix_time::ptime getBeginTime(const boost::posix_time::ptime end_time,
                                        boost::posix_time::time_duration& remaining) const;
  boost::posix_time::ptime getBeginTime(boost::posix_time::time_duration& remaining) const;

  // Joins a touching neighbour with the same parent, validity, unit count,
  // shift and tags into this slot; false and no change otherwise.
  bool merge(const TimeSlot& other);

  bool hasNeedBlock(unsigned long needBlock) const;
  bool isSameWithoutTime(const TimeSlot& other) const;
  bool isValid(const std::unordered_set<Tag>& acceptedTags) const;

  bool operator<(const TimeSlot& other) const;
  static bool compareLess(const TimeSlot& a, const TimeSlot& b);

  // A piece of this slot over other times, keeping validity, shift, duration,
  // parent and tags; never locked.
  TimeSlot newFromThis(const boost::posix_time::ptime begin, const boost::posix_time::ptime end,
                       unsigned long blockCount) const;

  std::string dumpAsString() const;

  void setBind(objweave::Binder* binder, bool decoding);

  boost::posix_time::ptime begin_time_;
  boost::posix_time::ptime end_time_;
  unsigned long blockCount;
  bool locked;
  bool valid;
  boost::shared_ptr<std::string> shift;
  boost::posix_time::time_duration dur;
  TagBits tags;
  boost::shared_ptr<TimeSlot> parent;
};

}  // namespace utility

namespace libkestrel {

// A TimeSlot's bytes are the same slot at any address. Its members are
// ptimes, a duration, a count, flags, a tag bitset and two shared pointers;
// none holds a pointer into the slot itself (a shared pointer points at its
// object and its count, both elsewhere), and the vtable pointer names the
// type, not the place. So copying its bytes to new memory and never running
// the source's destructor leaves what a move construction followed by
// destroying the moved-from source would leave: the same values and the same
// reference counts. A member added to the slot must keep this true (no
// pointer into the slot, no std::string or other small-buffer member, nothing
// registered by its address); the size check makes such an addition stop
// here.
template <>
struct IsTriviallyRelocatable<::utility::TimeSlot> : std::true_type {};
static_assert(sizeof(void*) != 8 || sizeof(::utility::TimeSlot) == 88,
              "TimeSlot changed: check that its bytes may still move, then update this size");

}  // namespace libkestrel
