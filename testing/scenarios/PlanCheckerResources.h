#pragma once

#include <json/value.h>

#include <string>
#include <vector>

namespace plancheck {

struct PlanInput;

// The resource side of checkPlan, apart from capacity and calendars: every
// process piece of an operation with tool candidates books each of its
// tools without "altToolCode" and exactly one of each "altToolCode" group
// (of the tools whose "matchCode", if any, is its main candidate's);
// a resource whose record says "available": false holds no planned work;
// a parallel resource whose "overlapType" is "SUM_LIMIT" holds at most
// "maxBatchSize" units at any time while planned work is on it (a piece's
// units: its quantity times the unit size its candidate's rule for the
// piece's kind gives, in whole units). A combination's piece, written the
// same under each operation it makes, is placed with the combination's
// record: its candidates name the tools and the unit size of the run's
// units, counted once. Frozen input stands as given. One line per
// violation.
std::vector<std::string> checkResourceBookings(const Json::Value& result, const PlanInput& input);

// The role of an operation's candidate record: its own "resourceType", else
// that of the resource record it names (null when the input has none), else
// "mainResource".
std::string candidateRole(const Json::Value& candidate, const Json::Value* resource);

}  // namespace plancheck
