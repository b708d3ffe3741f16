#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "SoakRow.h"
#include "SoakRun.h"

namespace soak {

// Where the census finds what it runs.
struct CensusSetup {
  std::string keyCensus;    // the key census program
  std::string undrawnKeys;  // the keys listed undrawn with their reasons
};

// The census of the input over the seeds `first` to `last`: the keys read,
// taken by the key census program from the code (every class of every
// register, and the chain of every row except the rolling one run on the
// first seed's plant, with an empty report file where the row reads
// reports), against what the plants of those seeds, the conf.json of every
// row in both directions and the reports the soak makes on the solver's
// plan of each plant hold. No plan is judged. Prints the census
// to `out` and returns the number of keys read, never drawn and not listed.
unsigned takeInputCensus(const SoakSetup& setup, const CensusSetup& census, const std::vector<SoakRow>& rows,
                         unsigned first, unsigned last, std::ostream& out);

}  // namespace soak
