#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "objweave/Object.h"

namespace aps {
class Solution;
}

namespace objweave {
class Binder;
}

namespace algorithm {

// One key figure of a candidate plan for the greedy solver: a number where
// higher is better, with the weight the solver gives it among the others.
// Calculators keep no state between calls, so candidates may be scored on
// several threads at once.
class KPICalculator4Solution : public objweave::Object {
 public:
  struct Parameter {
    // The plans of the candidate, one per resource.
    const std::vector<boost::shared_ptr<aps::Solution>>& solutions;
  };

  virtual double calculate(const Parameter& parameter) const = 0;
  void setBind(objweave::Binder* binder, bool decoding);

  double weight = 1.0;
};

}  // namespace algorithm
