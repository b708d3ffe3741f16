#pragma once

#include <string>
#include <vector>

#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionWithWeight.h"
#include "kernel/obj/SpecKey.h"

namespace algorithm {

// Penalises a run of a spec that breaks on a resource: an operation carrying
// one of "tags" scores -10 when the operation just before it on its main
// resource has a different value (JSON equality: 1 and 1.0 differ) of the
// first spec in "specsMustContinue" that the predecessor has; 0 otherwise,
// also when the operation lacks that spec, is first on its resource or
// carries none of the tags. A fixed step, not scaled by the difference: the
// boundary itself costs the cleaning or changeover.
//
// Only "tags" and "specsMustContinue" are bound, so "weight" and the day
// weights stay at their defaults and are refused as unknown keys by a
// strict decoder. Each score walks the main resource's plan once.
class EvaluationFunctionForSpecBoundaries : public EvaluationFunctionWithWeight {
 public:
  void setBind(objweave::Binder* binder, bool decoding) override;
  double getScoreWithoutWeight(const aps::Operation* operation, const aps::ApsContext* context) const override;

  std::vector<std::string> tags;
  std::vector<aps::SpecKey> specsMustContinue;
};

}  // namespace algorithm
