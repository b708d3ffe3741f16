/*
 * Turns a delay into a score that falls as the delay grows.
 */
#include "localOptimizer/evaluationFunction/DelayScore.h"

#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionWithWeight.h"
#include "strategy/resource/CandidateValues.h"

namespace algorithm {

double delayScore(const boost::posix_time::time_duration& delay) {
  if (delay.is_not_a_date_time()) return EvaluationFunctionWithWeight::MIN_SCORE;
  // Subtracting from 0.0 keeps a zero delay at plain 0.0, where negating a double zero would give
  // -0.0.
  return 0.0 - wholeSeconds(delay);
}

}  // namespace algorithm
