#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "kernel/calculator/ISwitchingTimeCalculator.h"
#include "kernel/obj/SwitchDur.h"

namespace aps {
class Spec;
}

namespace algorithm {

// Decides the spec switch-over between two neighbours from the spec rows of
// the resource's tables. Every pair of a previous and a next spec is looked
// up through the tables' hash index on the joined key (previous key and
// name, next key and name); the index only narrows the search, so a row under
// that key counts only when its own key and name fields equal the pair's.
// Values are compared as JSON by the kernel's match rule, so a number never
// matches text with the same digits. The first matching row over all pairs
// wins and a later one replaces it only with a strictly greater priority.
//
// Answers null when either operation has no specs or nothing matches.
class SwitchingTimeCalculatorForSpec : public aps::ISwitchingTimeCalculator {
 public:
  boost::shared_ptr<aps::SwitchDur::Result> getSwitchTime(const Parameter& parameter) const override;

  // The same search over two given spec lists (previous side in the outer
  // loop); null entries are skipped.
  static boost::shared_ptr<aps::SwitchDur::Result> lookup(const std::vector<aps::Spec*>& prev,
                                                          const std::vector<aps::Spec*>& next,
                                                          const aps::SwitchDur& tables);
};

}  // namespace algorithm
