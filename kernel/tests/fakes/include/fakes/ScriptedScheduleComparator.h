#pragma once

#include <functional>
#include <utility>

#include "kernel/obj/OperationSchedule.h"
#include "kernel/strategy/ScheduleComparator.h"

namespace fakes {

// A schedule comparator whose answers a test gives as a function of the two
// placements; without one it prefers nothing (2).
class ScriptedScheduleComparator : public aps::IScheduleComparator {
 public:
  typedef std::function<int(const aps::OperationSchedule*, const aps::OperationSchedule*)> Answer;

  ScriptedScheduleComparator() = default;
  explicit ScriptedScheduleComparator(Answer answer) : answer(std::move(answer)) {}

  int compare(const aps::ScheduleComparatorParameter& parameter) const override {
    ++asked;
    return answer ? answer(parameter.first, parameter.second) : 2;
  }

  Answer answer;
  mutable int asked = 0;
};

}  // namespace fakes
