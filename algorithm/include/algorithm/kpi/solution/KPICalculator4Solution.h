#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "objweave/Object.h"

namespace aps {
class ApsContext;
class Resource;
class Solution;
class WorkOrder;
}  // namespace aps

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
  // Filled by the caller; nothing is owned. A calculator reads only the
  // fields it needs, and a null one reads as empty.
  struct Parameter {
    // The plans of the candidate, one per resource.
    const std::vector<boost::shared_ptr<aps::Solution>>* solutions = nullptr;
    const std::vector<boost::shared_ptr<aps::Resource>>* resources = nullptr;
    // Source of the planning window.
    const aps::ApsContext* context = nullptr;
    // The work orders whose operations the plan covers (the candidate's own
    // copies).
    const std::vector<boost::shared_ptr<aps::WorkOrder>>* workOrders = nullptr;
  };

  virtual double calculate(const Parameter& parameter) const = 0;
  void setBind(objweave::Binder* binder, bool decoding);

  double weight = 1.0;
};

}  // namespace algorithm
