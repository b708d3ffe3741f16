#pragma once

#include <string>

namespace plancheck {

struct PlantOptions;

// Adds to the plant `generatePlant` wrote into `folder` the keys of the
// resource records and of the changeover and fulfilment rows that no other
// shape draws, each switched on by a draw of an engine of its own per file,
// so that every shape the other engines gave the seed stays as it was:
// calendar slots' units and their "frozen" tag, the shift, units,
// efficiency and tags of frozen pieces' slots, production cycles, the
// resources' own specs and the spec requests an order must meet to use one,
// rules on what may share a parallel resource or a furnace load (with the
// hooks each heat needs on the furnace), capacity, time-block and changeover
// logic on every kind of resource; windows, extras, kinds and priorities on
// the tool and product changeover rows; virtual fulfilment links. Each key
// takes more than one value over the seeds where it can.
void drawResourceKeys(unsigned seed, const std::string& folder, const PlantOptions& options);

}  // namespace plancheck
