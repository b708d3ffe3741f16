#pragma once

#include <json/value.h>

#include <string>
#include <vector>

#include "SoakRow.h"

namespace soak {

// One fault a run showed: a line of the checker, a lost placement, a
// refusal that does not say what it refuses or that refuses a drawn setting,
// or a process that died.
struct Finding {
  std::string row;
  std::string direction;
  std::string category;
  std::string description;
  unsigned seed = 0;
  std::string settings;  // the settings the row drew on this plant (compact JSON), if any
};

// How the runs of one plant in one direction went.
struct PlantOutcome {
  std::vector<Finding> findings;
  unsigned runs = 0;
  unsigned refused = 0;  // refusals that name what they refuse
  // runs after feedback not made: the solver's plan or the reports row
  // on it showed a fault of its own
  unsigned skipped = 0;
};

// Where a soak finds its programs and keeps its folders.
struct SoakSetup {
  std::string scheduler;
  std::vector<std::string> plugins;  // the built plug-ins every run loads
  // The stand-in for a site's expression library, which every run's
  // working folder holds as "exprBridge.so" (as a site's folder holds its
  // own) so that the "exprComparator" ordering plans; "" for none.
  std::string expressionLibrary;
  std::string workFolder;            // each plant's runs in a folder below it
  unsigned timeoutSeconds = 300;     // a run still going then is killed
  // About how many backlog operations each plant holds: a size drawn by the
  // seed from smallest to largest (10 to 50,000); 0 to 0 gives every seed
  // the generator's small plant of ten to twenty.
  int smallest = 0;
  int largest = 0;
  // Plants as kept seeds drew them (plancheck::keptSeedOptions), so that a
  // seed kept as a test keeps the plant that showed its fault.
  bool keptPlants = false;
  // Today's plants without the resource and operation records' further
  // keys, so that a seed kept as a test on today's plants keeps its plant.
  bool beforeKeyFamilies = false;
};

// The size of `seed`'s plant under `setup` (PlantOptions::operations).
int plantSize(const SoakSetup& setup, unsigned seed);

// The reports the rows after feedback run on: those a shop floor sends back
// (plancheck::feedbackFromPlan) on the plan "solver4Rule" alone makes of
// `plant` in `direction`, run in `dir`; null when that run ends with no plan.
Json::Value reportsOnSolverPlan(const SoakSetup& setup, const std::string& plant, const std::string& dir,
                                const std::string& direction);

// Generates the plant of `seed`, plans it with "solver4Rule" alone in
// `direction` (the "solver4Rule" row), then runs every row on it (the rows
// after feedback on the reports made from that plan, once the reports row
// holds on them): each
// run's folder is removed when it shows nothing, and kept below
// "<workFolder>/faults" when it shows a fault.
PlantOutcome soakPlant(const SoakSetup& setup, const std::vector<SoakRow>& rows, unsigned seed,
                       const std::string& direction);

}  // namespace soak
