#pragma once

#include <string>

namespace plancheck {

struct PlantOptions;

// Adds the resource side's further shapes to the plant `generatePlant` wrote
// into `folder`, each switched on by a draw of an engine of its own, so that
// every shape the other engines gave the seed stays as it was: tool
// resources (single or parallel, their role on the record or on the
// candidate) that operations take beside their main resource, alone or as
// one member of an "altToolCode" group, with a tool changeover table on the
// "Dynamic" resource; slots of reduced or raised "processEfficiency" on
// resources that plan with variable working hours; holidays, overtime and
// night shifts across midnight; buffers before and after work; transport
// rows to and from every kind of resource; a spare resource that is not
// available; and the remaining resource keys (groups, lines, tags,
// bottlenecks, duration logic, the furnace's start at a shift's begin, the
// parallel resource's sum limit), each with several values.
void drawResourceShapes(unsigned seed, const std::string& folder, const PlantOptions& options);

}  // namespace plancheck
