#pragma once

#include <json/value.h>

#include <string>

#include "PlanChecker.h"

namespace plancheck {

// How large a generated plant is.
struct PlantOptions {
  // About how many backlog operations the plant holds (10 to 50,000); 0
  // draws a small plant of ten to twenty.
  int operations = 0;
  // false: only the first shapes (single and parallel resources, links,
  // gaps, transport, splits, frozen sub-operation pieces), for a test
  // whose plant must stay the one its seed drew before the later shapes
  bool laterShapes = true;
  // false: no linked lines (connection ids on steps linked "SSEE"), for a
  // test whose plant must stay the one its seed drew before them
  bool linkedLines = true;
  // true: the outsourcing resource and the too short horizon are on
  // whatever their draws say (the draws are still made, so every other
  // shape of the seed stays as it was), for a plant that must hold them
  bool outsourcing = false;
  bool tightHorizon = false;
};

// Writes a plant drawn from `seed` into `folder` ("conf.json" and "input/"),
// for runs whose plans the whole-plan checker judges: single and parallel
// resources with day shifts, work orders of two or three linked operations
// (every link type, minimum gaps, transport times between resources),
// operations split over several candidates by "maxMadeBatch", and frozen
// pieces of some operations. Beside them, each shape switched on by a draw
// of its own: a resource of two shifts a day (with or without breaks); a
// furnace (batch) resource with its "maxBatchSize" and heat steps that run
// only there, linked "SSEE" or with gaps; steps linked "SSEE" put on one
// linked line by a connection id ("connId") on their candidate records,
// frozen parts of them carrying it too; a "Dynamic" resource with a
// changeover table between products; an outsourcing resource open round
// the clock beside the last steps of orders due early; frozen pieces of
// first and last steps, of a whole operation or of part of one, early or
// late; a combination of heat steps ("combinationProduction.json" and
// "groupOperations.json"), one member perhaps with frozen work; a horizon
// too short for all the work. One seed gives the same files on every
// platform (the draws use only the engine's raw output); the plant is not
// tuned to any planner.
void generatePlant(unsigned seed, const std::string& folder);
void generatePlant(unsigned seed, const std::string& folder, const PlantOptions& options);

// The reports a shop floor could send back on `result` when the work went
// as planned: a "finished" report over a piece's process times with its
// quantity, and a "processing" report from a piece's begin to the middle
// of its first working slot with half its quantity, each on an operation
// placed whole and on one placed in several pieces, as far as the plan has
// such pieces; and a "finished" report on a predecessor placed whole beside
// a "processing" one on its successor, the predecessor ended by the
// successor's current time. A heat in a furnace is only reported done.
// Only pieces the planner cut (not frozen input, not made by a combination)
// that are their operation's only piece on their resource are reported,
// each naming its operation and resource, so that a report resolves to one
// piece.
Json::Value feedbackFromPlan(const Json::Value& result, const PlanInput& input);

}  // namespace plancheck
