#pragma once

#include <string>

namespace plancheck {

// Writes a small plant drawn from `seed` into `folder` ("conf.json" and
// "input/"), for runs whose plans the whole-plan checker judges: a few
// single and parallel resources with day shifts, work orders of two or
// three linked operations (every link type, minimum gaps, transport times
// between resources), operations split over several candidates by
// "maxMadeBatch", and frozen pieces of some operations. One seed gives the
// same files on every platform (the draws use only the engine's raw
// output); the plant is not tuned to any planner.
void generatePlant(unsigned seed, const std::string& folder);

}  // namespace plancheck
