#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "kernel/strategy/IEvaluationFunctionWithWeight.h"

namespace objweave {
class Binder;
}

namespace algorithm {

// Base of the library's operation scores. Besides the kernel's weight it lets
// a score count more or less by how far into the planning window an
// operation begins ("timesWeightForDayInterval"): near-term work is what the
// shop floor is about to do, so a configuration usually weighs it up. The
// day entries are kept sorted by days; an operation takes the factor of the
// first entry that reaches its day, and among entries of equal days the one
// given first. An operation before the window, without a placement, or past
// the last entry keeps the plain weight.
//
// The base reads only its settings and the plan; kinds are scored from
// several threads at once and must keep no state either.
class EvaluationFunctionWithWeight : public aps::IEvaluationFunctionWithWeight {
 public:
  // A factor that applies up to `days` calendar days after the window's
  // begin date. Both keys are required.
  struct WeightWithDay {
    int days = 0;
    double timesWeight = 1.0;

    void setBind(objweave::Binder* binder, bool decoding);
  };

  // The lowest finite double: what an operation that cannot be scored gets.
  static constexpr double MIN_SCORE = -1.7976931348623157e308;
  // Twelve days in seconds: the unplaced score of the kinds that measure
  // seconds, worse than any delay a plan of a few days shows.
  static constexpr double MIN_SCORE_NOT_ASSIGNED = -1036800.0;

  ~EvaluationFunctionWithWeight() override;

  // "timesWeightForDayInterval" (optional), then the kernel's "weight".
  void setBind(objweave::Binder* binder, bool decoding) override;
  double getWeight(const aps::Operation* operation, const aps::ApsContext* context) const override;

  // The routing predecessor that ends last; among equal ends the one listed
  // first. Null without placed predecessors.
  const aps::Operation* getPrevOperation(const aps::Operation* operation) const;

 protected:
  boost::shared_ptr<std::vector<WeightWithDay>> timesWeightForDayInterval;
};

}  // namespace algorithm
