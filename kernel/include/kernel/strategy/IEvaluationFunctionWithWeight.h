#pragma once

#include "kernel/strategy/IEvaluationFunction.h"

namespace aps {

// Base of the weighted scores: a kind gives its own score, the base multiplies
// it by a weight ("weight", 1.0 unless configured; a kind may make it depend on
// the operation). An operation without a place scores the lowest finite value
// whatever the weight, so an unplaced operation always ranks worst and its
// score is never asked of a kind that would need a schedule.
class IEvaluationFunctionWithWeight : public IEvaluationFunction {
 public:
  IEvaluationFunctionWithWeight();
  ~IEvaluationFunctionWithWeight() override;

  double getScore(const Operation* operation, const ApsContext* context) const override;
  // Kinds with settings of their own call this from theirs.
  void setBind(objweave::Binder* binder, bool isDecode) override;

  virtual double getScoreWithoutWeight(const Operation* operation, const ApsContext* context) const = 0;
  virtual double getWeight(const Operation* operation, const ApsContext* context) const;

 protected:
  double weight;
};

}  // namespace aps
