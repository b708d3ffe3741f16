/*
 * Binds the part that switch-over records share (duration, allowed time ranges and extras) and the
 * product, tool and spec variants, which bind their own identifying fields before it. The product
 * and spec variants also join their fields into a text used to look records up.
 */
#include "kernel/obj/SwitchBase.h"

#include "kernel/calculator/ISwitchingTimeCalculator.h"
#include "kernel/obj/InputDuration.h"
#include "objweave/Binder.h"

namespace aps {

void SwitchBase::Extra::setBind(objweave::Binder* binder, bool) {
  const int zero = 0;
  binder->bind("changeCategory", changeCategory, nullptr);
  binder->bind("changeType", changeType);
  binder->bind("priority", priority, &zero);
}

SwitchBase::SwitchBase() : dur(0, 0, 0) {}

bool SwitchBase::hasWildcard() const { return false; }

std::string SwitchBase::getKey() const { return std::string(); }

void SwitchBase::setBind(objweave::Binder* binder, bool decoding) {
  // The default is a copy taken before the bind, so it does not alias the field being written;
  // after construction it is zero.
  const boost::posix_time::time_duration kept = dur;
  binder->bind("dur", dur, &kept);
  // Checked only when decoding, because that is when dur takes a value from the input.
  if (decoding) refuseNegativeDuration("dur", dur);
  binder->bind("allowedTimeRanges", allowedTimeRanges);
  binder->bind("extra", extra);
}

// A wildcard in either field is enough, and SwitchDur then files the whole record with the
// wildcard ones.
bool Switch4Product::hasWildcard() const { return WILDCARDS.count(series) != 0 || WILDCARDS.count(productId) != 0; }

std::string Switch4Product::getKey() const { return series + productId; }

void Switch4Product::setBind(objweave::Binder* binder, bool decoding) {
  binder->bind("series", series, nullptr);
  binder->bind("productId", productId, nullptr);
  SwitchBase::setBind(binder, decoding);
}

void Switch4Tool::setBind(objweave::Binder* binder, bool decoding) {
  binder->bind("resourceGroupId", resourceGroupId);
  binder->bind("resourceId", resourceId, nullptr);
  SwitchBase::setBind(binder, decoding);
}

// key comes before name, the same order in which SwitchDur::addSwitchDur joins its index text;
// changing one without the other would make the two texts differ.
std::string Switch4Spec::getKey() const { return key + name; }

void Switch4Spec::setBind(objweave::Binder* binder, bool decoding) {
  binder->bind("key", key, nullptr);
  binder->bind("name", name, nullptr);
  binder->bind("value", value, nullptr);
  SwitchBase::setBind(binder, decoding);
}

}  // namespace aps
