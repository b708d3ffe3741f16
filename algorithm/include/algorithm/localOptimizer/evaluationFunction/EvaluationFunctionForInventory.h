#pragma once

#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionWithWeight.h"

namespace objweave {
class Binder;
}

namespace algorithm {

// Charges an operation whose saved placement ends too long before its work
// order is due: the goods then wait in stock. By calendar dates, due date
// minus end date above "toleranceDays" scores "defaultCost", otherwise 0;
// a date that is not a date counts as too early, an infinitely late end as
// in time. The cost is positive while the other kinds' penalties are
// negative; the search's gain rule counts a shrinking mean as a gain, so
// in a mean it acts as a cost.
//
// It reads the saved placement (the search's checkpoint), not the current
// one; without a saved placement or without work order the score is 0.
class EvaluationFunctionForInventory : public EvaluationFunctionWithWeight {
 public:
  // "toleranceDays" (0) and "defaultCost" (1000.0), then the base's keys.
  void setBind(objweave::Binder* binder, bool decoding) override;
  double getScoreWithoutWeight(const aps::Operation* operation, const aps::ApsContext* context) const override;

  int toleranceDays = 0;
  double defaultCost = 1000.0;
};

}  // namespace algorithm
