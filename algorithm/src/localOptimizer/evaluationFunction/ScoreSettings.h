#pragma once

#include <string>

namespace objweave {
class Binder;
}

namespace algorithm {

// Binds a step width that a score divides by (its current value is the
// default). Decoding refuses 0 with the key in the error's path: a zero
// step would make every score of the kind infinite or not a number, which
// the composite turns into the worst score and the search would chase.
void bindNonZeroScoreStep(objweave::Binder* binder, bool decoding, const std::string& key, double& step);

}  // namespace algorithm
