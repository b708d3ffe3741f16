#pragma once

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/obj/Schedule.h"

namespace aps {
class CleanupSchedule;
class OperationSchedule;
class WorkSchedule;
}  // namespace aps

namespace algorithm {

// What the placement steps that reshape a placement share: which pieces
// occupy time at all, where a placement ends, whether a process piece may
// be cut back, and how a new cleanup piece is timed after a changed process
// piece.

// The least quantity a result writes as more than nothing: quantities are
// written with two decimals.
constexpr double kLeastWrittenQuantity = 0.01;

// Whether the piece occupies calendar time (a zero-length setup or cleanup
// may have an empty block and then has no begin or end).
bool occupiesTime(const aps::Schedule* piece);

// The end of the placement's last piece that occupies time; not-a-date-time
// when none does.
boost::posix_time::ptime lastPieceEnd(const aps::OperationSchedule& placement);

// Whether `process`, the process piece of `placement`, may be cut back to
// `kept` while the piece's quantity goes from `quantity` to `keptQuantity`.
// A cut keeps the bounds the routing puts on the piece: the process still
// ends no earlier than its earliest end, and no link to a placed
// predecessor breaks. It leaves no sliver either: the kept share and the
// rest are each at least the least quantity a result writes, so neither is
// a piece of nothing that takes a resource. A step that may not cut keeps
// the stretch as placed. The placement is left as it was. Cost: one walk
// over the placed predecessor pieces.
bool mayCutProcess(aps::OperationSchedule& placement, aps::WorkSchedule& process, const aps::Schedule::Block& kept,
                   double quantity, double keptQuantity);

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
