#pragma once

#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionWithWeight.h"

namespace algorithm {

// The production cycle of an operation's work order (its first begin to
// its last end, in days) against its product's minimum and standard cycle,
// scaled by the product's credit rating factor. A cycle up to the minimum
// scores "initScore"; from just above the minimum the score climbs from 0
// to "initScore" + "reachStandardGainScore" at the standard; beyond the
// standard it moves by "superStandardGainScore" per "superStandardDays"
// (divided, so with the negative default each day over loses half a point).
// By default, then, a cycle just over the minimum is the worst and the
// search is pushed towards the minimum or, failing that, towards the
// standard.
//
// A product without cycle data, an operation without work order or product,
// or an order whose span cannot be read (see workOrderSpanBegin) scores 0.
// Zero step widths are refused while binding.
class EvaluationFunctionForProductionCycle : public EvaluationFunctionWithWeight {
 public:
  // Its keys in this order, then the base's.
  void setBind(objweave::Binder* binder, bool decoding) override;
  double getScoreWithoutWeight(const aps::Operation* operation, const aps::ApsContext* context) const override;

  double initScore = 10.0;
  double reachStandardGainScore = -2.0;
  double superStandardDays = 1.0;
  double superStandardGainScore = -2.0;
};

}  // namespace algorithm
