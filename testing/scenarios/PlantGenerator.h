#pragma once

#include <json/value.h>

#include <string>

#include "PlanChecker.h"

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

// The reports a shop floor could send back on `result` when the work went
// as planned: a "finished" report over a piece's process times with its
// quantity, and a "processing" report from a piece's begin to the middle
// of its first working slot with half its quantity, each on an operation
// placed whole and on one placed in several pieces, as far as the plan has
// such pieces; a heat in a furnace is only reported done. Only pieces the
// planner cut (not frozen input, not made by a
// combination) that are their operation's only piece on their resource are
// reported, each naming its operation and resource, so that a report
// resolves to one piece.
Json::Value feedbackFromPlan(const Json::Value& result, const PlanInput& input);

}  // namespace plancheck
