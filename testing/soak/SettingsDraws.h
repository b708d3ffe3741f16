#pragma once

#include <string>

#include "SoakRow.h"

namespace soak {

// Draws, for the plant of `seed`, the settings of the strategy or module
// that `row` runs (every key its binding reads, each with a value it
// allows) into the conf.json staged in `dir`, and writes into `dir`'s input
// folder the files a drawn setting names. The draws come from a stream of
// their own, made from the seed and the row, so the plant and every other
// row draw what they would without them, and one seed gives one conf.json
// on every platform. Values come from the plant where a setting names what
// the plant holds (tags, products, work-order types, resources), so that
// the strategy has work to act on. Returns the drawn settings as compact
// JSON ("" when the row's name has none), for the soak's report.
std::string drawSettings(const SoakRow& row, unsigned seed, const std::string& dir);

}  // namespace soak
