#pragma once

#include <json/value.h>

#include <string>

namespace plancheck {

// Adds the demand and changeover shapes to the plant generatePlant wrote in
// `folder`, each drawn by a draw of its own from one engine of their own, so
// that every other shape of the seed stays as it was: release dates
// ("earliestBeginTime") on work orders and operations, due bounds
// ("latestEndTime"), minimum piece lengths ("minProcessDur", or its older
// name "splitInfo"), the plan a re-plan remembers ("lastScheduled"),
// priorities, specs on work orders and operations, product series and
// names; fulfilment links from the last step of one order to the first step
// of a later one (material lines beside some, with gaps), customer orders
// ("originalorder.json") that last steps supply, and records the loader
// passes over; on the changeover resource, changeover tables by spec, by
// union spec and by tool beside the product table, and fixed setups and
// cleanups beside its frozen pieces (cleanups beside those of the two-shift
// resource that takes them); some of these files under names of their own,
// given to the data loader.
void drawDemandAndChangeovers(unsigned seed, const std::string& folder);

class Draw;

// The daily windows a changeover may run in ("allowedTimeRanges").
Json::Value changeoverWindows(Draw& draw);
// The attributes of a changeover side ("extra").
Json::Value changeoverExtras(Draw& draw);

}  // namespace plancheck
