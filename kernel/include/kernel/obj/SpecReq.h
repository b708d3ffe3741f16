#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include <json/value.h>

#include "kernel/obj/SpecKey.h"

namespace aps {

class Spec;

// A condition a resource puts on the specs of what it may process. A request
// applies to the specs of its name and key part ("*" in either matches any),
// and says whether such a spec must meet its condition (allowed) or must not
// (allowed false): isNeedSpec is true when the request applies and the
// condition's outcome equals the allowed flag. The base condition always
// holds; the kinds below narrow it.
class SpecReq : public SpecKey {
 public:
  bool allowed = true;

  // "allowed" (default true), then the name and key part.
  void setBind(objweave::Binder* binder, bool encode);

  virtual bool checkExtra(const Spec* spec) const;

  bool isNeedSpec(const Spec* spec) const;
};

template <class T>
class SpecReqT;

// "numSpecReq": the spec's value must be a number within [minValue,
// maxValue], compared as doubles. Without range keys the range runs from the
// largest value down to 0 and accepts nothing.
template <>
class SpecReqT<unsigned long> : public SpecReq {
 public:
  std::uint64_t minValue = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t maxValue = 0;

  void setBind(objweave::Binder* binder, bool encode);

  bool checkExtra(const Spec* spec) const override;
};

// "strSpecReq": the spec's value must be a text equal to the request's value;
// a request value of "*" accepts any text.
template <>
class SpecReqT<std::string> : public SpecReq {
 public:
  std::string value;

  void setBind(objweave::Binder* binder, bool encode);

  bool checkExtra(const Spec* spec) const override;
};

// A request on any JSON value, met by an equal spec value. Not registered:
// the modules that use it read plain lists of these records.
class SpecReqWithValue : public SpecReq {
 public:
  Json::Value value;

  void setBind(objweave::Binder* binder, bool encode);

  bool checkExtra(const Spec* spec) const override;
};

}  // namespace aps
