#pragma once

#include <string>
#include <vector>

namespace Json {
class Value;
}

namespace aps {

// Why an operation stayed unplaced, kept as data rather than raised: a
// failed placement is an ordinary outcome of the search, and the reasons are
// written out with the operation's result. A reason is the object
// {"type": code, "resources": [resource codes]}; an operation keeps a list of
// them in which each distinct reason appears once, however many passes of
// the search run into it.
namespace FailedReasonType {
inline constexpr char TIME_NOT_FOUND[] = "TIME_NOT_FOUND";
inline constexpr char MAIN_CANDIDATESOURCE_MISSING[] = "MAIN_CANDIDATESOURCE_MISSING";
inline constexpr char PREVIOUS_OR_NEXT_UN_SCHEDULED[] = "PREVIOUS_OR_NEXT_UN_SCHEDULED";
inline constexpr char RESOURCE_NOT_AVAILABLE[] = "RESOURCE_NOT_AVAILABLE";
inline constexpr char SPECIFICATION_NOT_MEET[] = "SPECIFICATION_NOT_MEET";
inline constexpr char LINE_NOT_MEET[] = "LINE_NOT_MEET";
inline constexpr char TRANSPORT_ROUTE_NOT_MEET[] = "TRANSPORT_ROUTE_NOT_MEET";
inline constexpr char TIME_BOUNDARY_ERROR[] = "TIME_BOUNDARY_ERROR";
inline constexpr char PARALLEL_PRODUCTION_NOT_MEET[] = "PARALLEL_PRODUCTION_NOT_MEET";
inline constexpr char CONTINUOUS_PRODUCTION_NOT_MEET[] = "CONTINUOUS_PRODUCTION_NOT_MEET";
// Written by the data loader on the second record of an operation id, which
// no step can place.
inline constexpr char DUPLICATE_OPERATION_ID[] = "DUPLICATE_OPERATION_ID";
}  // namespace FailedReasonType

// The reason record for a code and the resource codes of a candidate
// combination, main resource first, in the order given.
Json::Value makeFailedReason(const std::string& type, const std::vector<std::string>& resourceCodes);

// Adds a reason to an operation's list unless an equal one (JSON equality) is
// already there. A null list becomes a list of one reason. Anything else than
// null or a list cannot hold reasons: std::invalid_argument, list unchanged.
void appendFailedReasonOnce(Json::Value& reasons, const Json::Value& reason);

// The same for every reason of the list `more`, in order, in time linear in
// the two lists (a placement tried on thousands of candidates gathers
// thousands of reasons at once).
void appendFailedReasonsOnce(Json::Value& reasons, const Json::Value& more);

}  // namespace aps
