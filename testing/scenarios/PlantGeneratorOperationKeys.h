#pragma once

#include <string>

namespace plancheck {

struct PlantOptions;

// Adds to the plant `generatePlant` wrote into `folder` the keys of
// operation-like records that no other shape draws, each switched on by a
// draw of an engine of its own (one per file), so that every shape the
// other engines gave the seed stays as it was. On the operation records
// (not the records of frozen parts, which share their parent's record) and
// on the combination records ("combinationProduction.json" and
// "groupOperations.json", one list under both names): fixed setup, process
// and cleanup times, a group, a longest gap to the predecessor, rounding
// and time-block wishes, a status the backlog overrides, the minimum piece
// rule's shift split and unit, alternative-part details and link types on
// material lines, stocking points; on their candidates: setup, cleanup and
// preparation rules, units per batch (in all and per resource), their own
// link type and gap, a staffing figure, specs, and a switched-off candidate
// beside one that stays on. A combination also gets the keys an operation
// record holds that the combination draws gave it none of: link type,
// release and due bounds, minimum piece rules, the plan a re-plan
// remembers, material lines, priority, specs and tags. Products get their
// commercial and cycle data ("extra"), specs and a stocking point; work
// orders and customer orders a type, customer orders a release and specs.
// Each key takes more than one value over the seeds.
void drawOperationKeys(unsigned seed, const std::string& folder, const PlantOptions& options);

}  // namespace plancheck
