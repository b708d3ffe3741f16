/*
 * Binds a counter's effective time as a plain list of slots and, when decoding, sorts them before
 * rebuilding the time block.
 */
#include "kernel/strategy/ICounter.h"

#include <algorithm>
#include <string>
#include <vector>

#include "objweave/Binder.h"

namespace kernel {

ICounter::~ICounter() = default;

void ICounter::setBind(objweave::Binder* binder, bool decoding) {
  // Binding works on a copy, so encoding leaves effectiveTime untouched.
  std::vector<utility::TimeSlot> slots = effectiveTime.time_slots_;
  const std::vector<utility::TimeSlot> none;
  binder->bind("effectiveTime", slots, &none);
  if (!decoding) return;
  std::stable_sort(slots.begin(), slots.end());
  effectiveTime = utility::TimeBlockV2<utility::TimeSlot>(std::move(slots));
}

}  // namespace kernel
