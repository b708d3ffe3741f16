#pragma once

#include <set>
#include <string>

#include "SoakRow.h"

namespace soak {

// What one run drew.
struct DrawnSettings {
  std::string text;  // the drawn settings as compact JSON, "" when the row draws none
  // The settings leave work of the solver's plan unplaced on purpose, each
  // piece with its reason (the reasons are still judged).
  bool mayLeavePlacedWork = false;
};

// Draws, for the plant of `seed`, the settings of the strategy or module
// that `row` runs (every key its binding reads, each with a value it
// allows) into the conf.json staged in `dir`, and writes into `dir`'s input
// folder the files a drawn setting names. The draws come from a stream of
// their own, made from the seed and the row, so the plant and every other
// row draw what they would without them, and one seed gives one conf.json
// on every platform. Values come from the plant where a setting names what
// the plant holds (tags, products, work-order types, resources), so that
// the strategy has work to act on. `solverPlan`, the plan "solver4Rule"
// alone makes of the plant in the run's direction (null when there is
// none), gives the pieces a planner's moves name.
DrawnSettings drawSettings(const SoakRow& row, unsigned seed, const std::string& dir,
                           const Json::Value& solverPlan = Json::Value());

// Whether `errorLine` (the ERROR line that ended a refused run) names, as a key path,
// one of the settings of `drawn` (what drawSettings returned): a refusal of
// a drawn value is no refusal the row expects.
bool refusesDrawnSetting(const std::string& drawn, const std::string& errorLine);

// The operation ids that the moves file of the "adjustmentModule" step of
// the conf.json in `dir` names; none when the file holds no move, is
// missing or is a link to nothing.
std::set<std::string> plannerMoveIds(const std::string& dir);

}  // namespace soak
