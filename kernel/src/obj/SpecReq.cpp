/*
 * Decides whether a spec meets a request. isNeedSpec matches name and key first, where "*" accepts
 * anything, and then compares the result of checkExtra with allowed. The variants supply their own
 * checkExtra for a number range, a string or an exact JSON value.
 */
#include "kernel/obj/SpecReq.h"

#include "kernel/obj/Spec.h"
#include "objweave/Binder.h"

namespace aps {

namespace {

const std::string kAny = "*";

}  // namespace

void SpecReq::setBind(objweave::Binder* binder, bool encode) {
  static const bool allowedByDefault = true;
  binder->bind("allowed", allowed, &allowedByDefault);
  SpecKey::setBind(binder, encode);
}

bool SpecReq::checkExtra(const Spec*) const { return true; }

bool SpecReq::isNeedSpec(const Spec* spec) const {
  if (!spec) return false;
  if (name != kAny && spec->name != name) return false;
  if (key != kAny && spec->key != key) return false;
  // With allowed false the value test is inverted: for a range of 1 to 5, a value of 7 gives false
  // == false, so the spec matches. A different name or key has already been turned down by then.
  return checkExtra(spec) == allowed;
}

void SpecReqT<unsigned long>::setBind(objweave::Binder* binder, bool encode) {
  binder->bind("minValue", minValue, &minValue);
  binder->bind("maxValue", maxValue, &maxValue);
  SpecReq::setBind(binder, encode);
}

bool SpecReqT<unsigned long>::checkExtra(const Spec* spec) const {
  if (!spec || !spec->value.isNumeric()) return false;
  const double number = spec->value.asDouble();
  // Both ends are included. Comparing as double keeps negative and fractional values intact;
  // bounds above 2^53 may be rounded.
  return static_cast<double>(minValue) <= number && number <= static_cast<double>(maxValue);
}

void SpecReqT<std::string>::setBind(objweave::Binder* binder, bool encode) {
  binder->bind("value", value, nullptr);
  SpecReq::setBind(binder, encode);
}

bool SpecReqT<std::string>::checkExtra(const Spec* spec) const {
  if (!spec || !spec->value.isString()) return false;
  return value == kAny || spec->value.asString() == value;
}

void SpecReqWithValue::setBind(objweave::Binder* binder, bool encode) {
  binder->bind("value", value, nullptr);
  SpecReq::setBind(binder, encode);
}

// Json equality compares the stored type too, so integer 1 differs from real 1.0, and "*" is no
// wildcard here.
bool SpecReqWithValue::checkExtra(const Spec* spec) const { return spec && spec->value == value; }

}  // namespace aps
