#pragma once

#include <list>

#include <boost/shared_ptr.hpp>

#include "kernel/obj/IOperation.h"

namespace aps {
class Operation;
class Schedule;
}  // namespace aps

namespace algorithm {

// Last-schedule records tell a re-placement which resources an operation had
// ("lastScheduled") and in which order operations come
// ("lastStartTimeForOperation"); the glass-line modules write them before
// they take work off the plan.

// For each operation, each of its split pieces gets a new record that the
// operation shares: the piece's process begin and end, and the ids of the
// resources of this piece and of every placed piece before it (a piece
// without a schedule: no times; the ids so far are not copied). The
// operation ends with its last piece's record. An operation without pieces
// and without a record gets begin and end 1999-01-01 01:01:01 and no ids;
// one with a record keeps it. An operation listed twice counts once.
//
// With `FedBackPieces::Kept`, a piece tagged "feedback" that came from the
// input (an original operation) is passed over: it keeps its own record,
// adds no ids and gives its operation no record.
enum class FedBackPieces { Recorded, Kept };
void refreshLashScheduleInfo(const std::list<boost::shared_ptr<aps::Operation>>& operations,
                             FedBackPieces fedBack = FedBackPieces::Recorded);

// A new record holding the ids of the resources `schedule` stands on, and no
// times.
boost::shared_ptr<aps::IOperation::LastScheduleInfo> resourcesRecord(const aps::Schedule& schedule);

}  // namespace algorithm
