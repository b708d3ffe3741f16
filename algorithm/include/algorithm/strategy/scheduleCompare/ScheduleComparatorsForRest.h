#pragma once

#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <json/value.h>

#include "kernel/strategy/ScheduleComparator.h"

namespace objweave {
class Binder;
}

namespace aps {
class OperationSchedule;
}

namespace algorithm {

// One expected spec of a work order: its name and the value it must hold.
// A number matches only a numeric spec stored as a real of that value, a
// text only a text spec of that text, so 3 and "3" never match each other.
struct pecConfig {
  std::string name;
  Json::Value value;

  // Both keys required.
  void setBind(objweave::Binder* binder, bool decoding);
  bool operator==(const pecConfig& other) const { return name == other.name && value == other.value; }
};
typedef pecConfig specConfig;

// After a long changeover a line is often cleaned down to a state fit only
// for some products, so this comparator prefers the candidates whose work
// order matches "specs" (or, with "canProduce" false, does not match) when
// the candidate's total changeover reaches "longRestTime". Shorter
// changeovers, and a resource with nothing on it yet, satisfy every
// candidate. It never vetoes.
class ScheduleComparatorForLongRest : public aps::IScheduleComparator {
 public:
  int compare(const aps::ScheduleComparatorParameter& parameter) const override;
  void setBind(objweave::Binder* binder, bool decoding);

  bool isSatisfy(const aps::OperationSchedule* schedule) const;

  boost::posix_time::time_duration longRestTime{0, 0, 0};
  std::vector<pecConfig> specs;
  bool canProduce = true;
};

// After the resource stood idle for "longRestTime", only some products may
// start it again. Every configured object files its spec set as allowed or
// forbidden in two lists shared by the class, and each object judges by all
// of them: a forbidden candidate is vetoed whatever the idle time, unless
// the idle time is short, which makes every candidate fit; otherwise
// allowed ones rank before the rest.
//
// The lists grow while settings are decoded, never while a plan is built:
// a set already filed is not filed again, and writing settings back files
// nothing, so dumping a configuration does not change what it plans.
class ScheduleComparatorForLongTimeRest : public aps::IScheduleComparator {
 public:
  // What isSatisfy answers.
  enum State { FIT = 0, FORBIDDEN = 1, NEUTRAL = 4 };

  int compare(const aps::ScheduleComparatorParameter& parameter) const override;
  void setBind(objweave::Binder* binder, bool decoding);

  int isSatisfy(const aps::OperationSchedule* schedule) const;

  boost::posix_time::time_duration longRestTime{0, 0, 0};
  std::vector<specConfig> specs;
  bool canProduce = true;

  static std::vector<std::vector<specConfig>> specs_can_produce;
  static std::vector<std::vector<specConfig>> specs_cannot_produce;
};

}  // namespace algorithm
