#pragma once

#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionWithWeight.h"

namespace algorithm {

// For a finished product: how long its semi-finished input waits, i.e. the
// hours from the end of the work order of the operation's last-ending
// routing predecessor to the begin of the operation's own work order,
// against the product's base residence time. Up to "beyondMultiple" times
// the base it scores "initScore"; beyond that it moves by "gainScore" per
// "beyondMultiple" bases over the base, subtracted, so with the negative
// default a longer wait scores higher: the default rewards keeping the
// semi-finished goods waiting, never penalises it.
//
// Other products, a predecessor of another kind than semi-finished, or no
// predecessor count no wait, and a product without base residence time
// has nothing to measure the wait by: all score "initScore". An order that
// begins before its predecessor's ends scores 0, as does an operation (or
// its predecessor) without work order or product, and an order whose span
// cannot be read. A zero "beyondMultiple" is refused while binding.
class EvaluationFunctionForResidenceTime : public EvaluationFunctionWithWeight {
 public:
  // Its keys in this order, then the base's.
  void setBind(objweave::Binder* binder, bool decoding) override;
  double getScoreWithoutWeight(const aps::Operation* operation, const aps::ApsContext* context) const override;

  double initScore = 10.0;
  double beyondMultiple = 1.0;
  double gainScore = -1.0;
};

}  // namespace algorithm
