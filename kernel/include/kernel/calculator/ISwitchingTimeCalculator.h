#pragma once

#include <set>
#include <string>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/calculator/SwitchTimeCache.h"
#include "kernel/kernel/ApsObject.h"
#include "kernel/obj/SwitchDur.h"

namespace Json {
class Value;
}

namespace aps {

class Schedule;

// Wildcards of a switching-table pattern: "*" any value, "!" a value that
// differs from the other side's, "=" the same value as the other side's.
extern const std::string SWITCH_MATCH_ALL;
extern const std::string SWITCH_MATCH_OTHER;
extern const std::string SWITCH_MATCH_EQUAL;
extern const std::set<std::string> WILDCARDS;
extern const Json::Value SWITCH_MATCH_ALL_JV;
extern const Json::Value SWITCH_MATCH_OTHER_JV;
extern const Json::Value SWITCH_MATCH_EQUAL_JV;

// A strategy that tells how long the switch-over between two neighbouring
// schedules on a resource takes. The kernel fixes only the question and the
// way every switching-table row is tested against a pair of neighbours
// (match), so all calculators read the wildcards alike; the calculators
// themselves belong to the algorithm library.
class ISwitchingTimeCalculator : public ApsObject {
 public:
  // The pair of neighbours the switch-over lies between, the tables of the
  // resource they share and the moment of the change-over (the earlier
  // schedule's end or the later one's begin).
  struct Parameter {
    const Schedule* prev = nullptr;
    const Schedule* next = nullptr;
    const SwitchDur* switchDur = nullptr;
    boost::posix_time::ptime time;
  };

  // The memo of results per product pair that a calculator may own.
  typedef SwitchTimeCache<SwitchDur::Result> Cache;

  ~ISwitchingTimeCalculator() override;

  // The switch-over between the pair; empty when the calculator has nothing
  // to say about it. Called from several placement threads at once.
  virtual boost::shared_ptr<SwitchDur::Result> getSwitchTime(const Parameter& parameter) const = 0;

  // Whether one side of a row accepts `value` when the other side of the
  // pair holds `other`. Text comparison is exact (case and spaces count).
  static bool match(const std::string& pattern, const std::string& value, const std::string& other);
  // The same rules for specification values. Numbers are compared by value,
  // so 1, 1u and 1.0 are one value whichever way each was read or built.
  static bool match(const Json::Value& pattern, const Json::Value& value, const Json::Value& other);
};

}  // namespace aps
