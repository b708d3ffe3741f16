/*
 * Binds a score's step width and, when decoding, checks the value that bind has just stored in it.
 */
#include "localOptimizer/evaluationFunction/ScoreSettings.h"

#include "objweave/Binder.h"

namespace algorithm {

void bindNonZeroScoreStep(objweave::Binder* binder, bool decoding, const std::string& key, double& step) {
  binder->bind(key, step, &step);
  if (decoding && step == 0.0) throw objweave::ParseErrorException(key, "must not be 0");
}

}  // namespace algorithm
