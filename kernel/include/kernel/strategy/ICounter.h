#pragma once

#include "libkestrel/time/TimeBlockV2.h"
#include "libkestrel/time/TimeSlot.h"
#include "libkestrel/time/TimeSlotWithEfficiency.h"
#include "objweave/Object.h"

namespace objweave {
class Binder;
}

namespace aps {
class Operation;
class OperationSchedule;
}  // namespace aps

namespace kernel {

// A capacity counter: limits how much work of one kind may be placed within
// a period (runs per shift, quantity of a spec, one-at-a-time groups and the
// like). It decides only whether recording a placement keeps its limit; the
// operation that holds it asks before a placement and records after one. A
// limit that would be broken is a false answer, never an exception. Counters
// are shared by every operation they concern and carry no lock: one thread
// places the operations that hold them.
class ICounter : public objweave::Object {
 public:
  typedef utility::TimeBlockV2<utility::TimeSlotWithEfficiency> Block;

  ~ICounter() override;

  virtual bool increase(const aps::OperationSchedule* schedule, const Block& block) = 0;
  virtual bool decrease(const aps::OperationSchedule* schedule, const Block& block) = 0;
  virtual bool testIncrease(const aps::OperationSchedule* schedule, const Block& block) const = 0;
  virtual bool testDecrease(const aps::OperationSchedule* schedule, const Block& block) const = 0;
  // Where recording would break the limit; a slot with not-a-date-time
  // bounds when nowhere.
  virtual utility::TimeSlot getIllegalTimeSlot(const aps::OperationSchedule* schedule, const Block& block) const = 0;
  // Binds "effectiveTime" (a list of slots, sorted when read; empty when
  // absent). Kinds override it and decide whether to call it.
  virtual void setBind(objweave::Binder* binder, bool decoding);
  virtual bool isWorkWithThis(const aps::Operation* operation) const = 0;

  // The period in which the counter applies; a counter with none is never
  // applied.
  utility::TimeBlockV2<utility::TimeSlot> effectiveTime;
};

}  // namespace kernel
