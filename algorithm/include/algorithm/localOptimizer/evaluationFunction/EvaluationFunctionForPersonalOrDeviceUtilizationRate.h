#pragma once

#include <string>

#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionWithWeight.h"

namespace algorithm {

// How much of the capacity of its first calendar slot an operation's
// processing takes on the resources of one group ("resourceGroupId"), main
// and tool candidates alike (two resources of the group count twice),
// against a target percentage ("destinationUtilizationRate"). The score
// starts at "initScore" on target and moves by "lowerScore" per
// "lowerThanPercent" points below it and by "betterScore" per
// "betterThanPercent" points above it, subtracted: with the negative
// defaults both sides raise the score, the lower side faster. The default
// target of -5 % lies below any real utilisation, so by default the score
// rises with utilisation (10 + 5 × (utilisation + 5)).
//
// The capacity is the slot's recorded duration times its units. A slot
// without capacity, an unplaced operation or one without a processing
// piece scores 0. Zero step widths are refused while binding, so no score
// is ever infinite or not a number.
class EvaluationFunctionForPersonalOrDeviceUtilizationRate : public EvaluationFunctionWithWeight {
 public:
  // Its keys in this order, then the base's.
  void setBind(objweave::Binder* binder, bool decoding) override;
  double getScoreWithoutWeight(const aps::Operation* operation, const aps::ApsContext* context) const override;

  double initScore = 10.0;
  std::string resourceGroupId;
  double lowerThanPercent = 1.0;
  double lowerScore = -7.0;
  double betterThanPercent = 1.0;
  double betterScore = -5.0;
  double destinationUtilizationRate = -5.0;
};

}  // namespace algorithm
