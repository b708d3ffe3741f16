#pragma once

#include <json/value.h>

#include <string>
#include <vector>

#include "testsupport/RegisterCensus.h"

namespace soak {

// One row of the soak table: a chain to run on every plant in both
// directions, and how its runs are judged.
struct SoakRow {
  std::string label;        // the table's row: a module, or "<register>: <name>"
  std::string name;         // the module or strategy name the row runs
  Json::Value confLoader;   // members set on confLoader's settings
  Json::Value steps;        // the chain between the loaders and the result writer
  bool afterSolver = false; // runs after "solver4Rule": keeps what the solver alone placed
  bool keepsPlaced = true;  // false: takes work off the plan on purpose
  // The chain begins with "solver4Rule" then "feedbackModule", given the
  // reports a shop floor would send on the solver's plan had the work gone
  // as planned ("feedback.json"): every reported piece stays at its window
  // on its resource.
  bool afterFeedback = false;
  // The row re-plans day after day: the solver's plan is day 1, and each
  // of two next days is the day before cut at noon (the pieces begun by
  // then frozen, reports on some, a cancellation of others), planned by
  // `steps` from the cut and judged with that day's files and cut. A day
  // that refuses or shows a fault ends the row on that plant.
  bool rolling = false;
  // The row's result writes schedules only for the work its last step
  // re-plans ("adjustmentModule" with moves): a piece written without them
  // is judged where the solver's plan put it.
  bool writesReplannedOnly = false;
  // A run may refuse the row with an ERROR line that holds every fragment
  // of one of these sets (in any case; "$direction" stands for the run's
  // direction): a module names itself and the direction it does not serve,
  // a strategy name its own name or the key path that gives it (a name that
  // needs settings or input files of its own), or the module that runs it
  // and the direction.
  std::vector<std::vector<std::string>> refusals;
  // A chain row: how many modules of the register table each plant draws
  // for it (ChainRows.h); 0 for every other row. A drawn chain shows its
  // steps in `chain`, and `prefix` holds its steps up to the solver, whose
  // plan the steps after it keep.
  unsigned chainModules = 0;
  std::string chain;
  Json::Value prefix;
};

// The label of the row that runs "feedbackModule" alone on the reports.
extern const char* const kReportsRow;
// The label of the row that runs "feedbackModule" on the same reports with
// "solver": {"solver4Rule": {}}.
extern const char* const kReportsWithRuleSolverRow;

// The labels of the rows of "adjustmentModule" after the solver and of
// "reverseModule" in its place.
extern const char* const kMovesRow;
extern const char* const kUnlimitedPassRow;

// The label of the rolling re-plan row.
extern const char* const kRollingRow;

// The row "solver4Rule" then "feedbackModule" on the reports: the rows
// after feedback run on a plant and direction only where it holds.
SoakRow reportsRow();

// Whether `row` (a chain row: the chain it draws) names a module or a
// strategy that plans glass lines: "LunMarProcessModule",
// "reduceInventoryModule", the "reduceInventory" post-processor, or an
// ordering by coating steps or by the stock of matching pieces ("dumoFirst",
// "useDumoPriority", "dumoInventoryBalance", "prevBeginTime",
// "prevFinishedProportion"). Such a row runs on its seed's plant with a
// glass line drawn in (plancheck::PlantOptions::glassLine), so that their
// branches on coating, laminating and insulating work are taken. A row
// after feedback is not: the feedback module hands the rest of reported
// glass-line work to the glass-line steps, which such a row does not run.
bool plansGlassLine(const SoakRow& row);

// The register table's rows, then the row of the reports and the table's
// rows that run after the solver again after "feedbackModule" on the
// reports ("<module> after feedback"), the rolling re-plan, then one row for each name of every strategy
// register that conf.json names at a key path of its own: orderings of
// operations and resources (confLoader), assign strategies, split helpers,
// pre- and post-processors ("solver4Rule"), evaluation functions and
// optimizers ("localOptimizer"), greedy targets ("greedySolver"), and the
// resource-led solver's continue rules and the placement comparisons it
// ranks a step's heads by, and the rows of chains the table does not name:
// combinations read before the solver, the helper without split that places
// a linked line as one, a planner's moves applied to the solver's plan
// ("adjustmentModule") and the pass at unlimited capacity ("reverseModule").
// `census` is what the
// registers hold with both plug-ins loaded.
std::vector<SoakRow> soakRows(const testsupport::RegisterCensus& census);

// The registers of `census` that no row draws from: their names are not
// given bare at a conf.json key path (input files name them, or other
// objects make them).
std::vector<std::string> registersWithoutRows(const testsupport::RegisterCensus& census);

// The conf.json of `row` on the plant whose own conf.json is `plantConf`,
// planning in `direction`.
Json::Value rowConf(const Json::Value& plantConf, const std::string& direction, const SoakRow& row);

// Fills what a "solver4Rule" (or "reverseModule") step's own "schedulingParameter" leaves out
// from confLoader's settings: the horizon, the direction and the orderings.
void completeSchedulingParameters(Json::Value& modules);

}  // namespace soak
