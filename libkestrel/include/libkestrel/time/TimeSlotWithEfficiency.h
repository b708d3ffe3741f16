#pragma once

#include "libkestrel/time/TimeSlot.h"

namespace utility {

// A calendar slot whose resource works at a share of its nominal speed (1.0
// nominal, 0.5 needs twice the slot time for the same work). It decides how
// much nominal work a stretch of slot time holds and converts in both
// directions at whole milliseconds, so a timeline can place work measured at
// nominal speed. Two neighbours only merge when their efficiencies are equal.
// The operations named like the base's hide them; none is virtual.
class TimeSlotWithEfficiency : public TimeSlot {
 public:
  // A slot to be filled by binding: nominal efficiency.
  TimeSlotWithEfficiency();
  TimeSlotWithEfficiency(const boost::posix_time::ptime begin, const boost::posix_time::ptime end,
                         unsigned long blockCount, bool valid, double efficiency,
                         boost::shared_ptr<std::string> shift, const boost::posix_time::time_duration dur,
                         boost::shared_ptr<TimeSlot> parent);
  ~TimeSlotWithEfficiency() override;
  TimeSlotWithEfficiency(const TimeSlotWithEfficiency&) = default;
  TimeSlotWithEfficiency& operator=(const TimeSlotWithEfficiency&) = default;
  TimeSlotWithEfficiency(TimeSlotWithEfficiency&&) = default;
  TimeSlotWithEfficiency& operator=(TimeSlotWithEfficiency&&) = default;

  // Nominal work the slot holds.
  boost::posix_time::time_duration getDurWithEfficiency() const;
  // Slot time needed for `work` at `eff`.
  boost::posix_time::time_duration toEfficiencyDur(const boost::posix_time::time_duration work,
                                                   double eff) const;
  // Nominal work done in `slotTime` at `eff`.
  boost::posix_time::time_duration fromEfficiencyDur(const boost::posix_time::time_duration slotTime,
                                                     double eff) const;

  // getEndTime / getBeginTime with `remaining` counted as nominal work.
  boost::posix_time::ptime getEndTimeWithEfficiency(const boost::posix_time::ptime begin_time,
                                                    boost::posix_time::time_duration& remaining) const;
  boost::posix_time::ptime getEndTimeWithEfficiency(boost::posix_time::time_duration& remaining) const;
  boost::posix_time::ptime getBeginTimeWithEfficiency(const boost::posix_time::ptime end_time,
                                                      boost::posix_time::time_duration& remaining) const;
  boost::posix_time::ptime getBeginTimeWithEfficiency(boost::posix_time::time_duration& remaining) const;

  TimeSlotWithEfficiency newFromThis(const boost::posix_time::ptime begin, const boost::posix_time::ptime end,
                                     unsigned long blockCount) const;
  TimeSlotWithEfficiency newFromThis(const boost::posix_time::ptime begin, const boost::posix_time::ptime end,
                                     unsigned long blockCount, bool valid) const;
  TimeSlotWithEfficiency newFromThis(const boost::posix_time::ptime begin, const boost::posix_time::ptime end,
                                     unsigned long blockCount, bool valid,
                                     const boost::posix_time::time_duration dur) const;
  TimeSlotWithEfficiency newFromThis(const boost::posix_time::ptime begin, const boost::posix_time::ptime end,
                                     unsigned long blockCount, bool valid,
                                     const boost::posix_time::time_duration dur, double eff) const;

  bool isSameWithoutTime(const TimeSlotWithEfficiency& other) const;
  bool merge(const TimeSlotWithEfficiency& other);

  std::string dumpAsString() const;

  void setBind(objweave::Binder* binder, bool decoding);

  double efficiency;
};

}  // namespace utility

namespace libkestrel {

// A TimeSlotWithEfficiency's bytes are the same slot at any address: it is a
// TimeSlot, whose reasons are given in libkestrel/time/TimeSlot.h, and one
// double. A subclass does not inherit this; it declares it for itself.
template <>
struct IsTriviallyRelocatable<::utility::TimeSlotWithEfficiency> : std::true_type {};
static_assert(sizeof(::utility::TimeSlotWithEfficiency) == sizeof(::utility::TimeSlot) + sizeof(double),
              "TimeSlotWithEfficiency changed: check that its bytes may still move, then update this size");

}  // namespace libkestrel
