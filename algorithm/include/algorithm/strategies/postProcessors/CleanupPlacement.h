#pragma once

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/obj/Schedule.h"

namespace aps {
class CleanupSchedule;
class OperationSchedule;
}  // namespace aps

namespace algorithm {

// What the placement steps that reshape a placement share: which pieces
// occupy time at all, where a placement ends, and how a new cleanup piece
// is timed after a changed process piece.

// Whether the piece occupies calendar time (a zero-length setup or cleanup
// may have an empty block and then has no begin or end).
bool occupiesTime(const aps::Schedule* piece);

// The end of the placement's last piece that occupies time; not-a-date-time
// when none does.
boost::posix_time::ptime lastPieceEnd(const aps::OperationSchedule& placement);

// Times a new cleanup piece of `owner` that begins exactly at `begin`, on
// the plans of every candidate of the placement that takes cleanup pieces;
// when they have that time it becomes the owner's cleanup and its time
// block is answered. An empty block means no time (or no plan taking
// cleanups) and leaves the owner as it was. Durations stay the caller's to
// set: the steps that use this size them differently.
aps::Schedule::Block installCleanupAt(aps::OperationSchedule& owner,
                                      const boost::shared_ptr<aps::CleanupSchedule>& cleanup,
                                      const boost::posix_time::ptime& begin);

}  // namespace algorithm
