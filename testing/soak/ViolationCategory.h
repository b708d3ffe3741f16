#pragma once

#include <string>

namespace soak {

// The kind of fault one line of the whole-plan checker reports, short
// enough for a table column: "overlap", "capacity", "batch", "calendar",
// "routing", "frozen", "feedback", "record quantity", "backlog unplaced
// without reason", "backlog over-placed", "backlog missing", "kpi",
// "unknown resource". A line of a kind not listed here is "other: " and
// its first two words, so a new check of the checker shows up as a
// category of its own.
std::string categoryOf(const std::string& violation);

}  // namespace soak
