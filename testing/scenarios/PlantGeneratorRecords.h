#pragma once

#include <string>

namespace plancheck {

struct PlantOptions;

// Adds to the operation records of the plant `generatePlant` wrote into
// `folder` (operation.json and the combination files) the keys a record may
// hold that no other shape draws, each switched on by a draw of an engine
// of its own, so that every shape the other engines gave the seed stays as
// it was: the operation's type and part-capacity type (written back with
// the plan), candidates' own ids, priorities and tags, and which input is
// the main part and which output the main product; and the attributes a
// frozen piece carries in "extra". Each key takes more
// than one value over the seeds.
void drawRecordKeys(unsigned seed, const std::string& folder, const PlantOptions& options);

}  // namespace plancheck
