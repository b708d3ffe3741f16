#pragma once

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <limits>

#include "kernel/obj/PlacementPlan.h"

namespace aps {
class CandidateResourceImpl;
class CandidateResources;
class OperationSchedule;
class Resource;
class Solution;
}  // namespace aps

namespace algorithm {

// What the resource-selection rules share to turn a candidate into a value.

// Whole seconds, truncated toward zero, from the microsecond count. The
// date-time library's own seconds count is 32 bits wide and overflows for
// spans of more than 68 years, which the reference instants of these rules
// reach.
inline double wholeSeconds(const boost::posix_time::time_duration& duration) {
  return static_cast<double>(duration.ticks() / boost::posix_time::time_duration::ticks_per_second());
}

constexpr double kRanksFirst = std::numeric_limits<double>::max();
constexpr double kRanksLast = std::numeric_limits<double>::lowest();

// The plan of the candidate's main resource and that resource (the kernel's,
// shared with the plug-ins).
using aps::mainResourceOf;
using aps::planOf;

// The record of the main candidate of a combination; null when the
// combination or its main candidate is missing, so a rule can fall back to
// its neutral value.
const aps::CandidateResourceImpl* mainRecordOf(const aps::CandidateResources* candidates);
const aps::CandidateResourceImpl* mainRecordOf(const aps::OperationSchedule& candidate);

}  // namespace algorithm
