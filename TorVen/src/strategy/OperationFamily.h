#pragma once

#include <string>

#include <boost/date_time/posix_time/ptime.hpp>

#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/WorkSchedule.h"

namespace torven {

// What the plug-in's post-process steps ask of a placed operation's family:
// the operation it was split from (itself for an original operation), whose
// id keys the steps' bookkeeping of families under way.
inline aps::Operation* familyOperation(const aps::Operation* operation) {
  const boost::shared_ptr<aps::Operation> parent = operation->getParentOperationPtr();
  return parent ? parent.get() : const_cast<aps::Operation*>(operation);
}

inline std::string familyKey(const aps::Operation* operation) { return familyOperation(operation)->getId(); }

inline bool isSplitPiece(const aps::Operation* operation) {
  return operation->getType() != aps::Operation::ORIGINAL_OPERATION;
}

// The begin of the processing part of a placement (the whole placement's
// begin when it has no processing part).
inline boost::posix_time::ptime processingBegin(const aps::OperationSchedule& schedule) {
  const aps::WorkSchedule* process = schedule.getSchedule(aps::ScheduleTypeEnum::processSchedule);
  return process ? process->beginTime() : schedule.beginTime();
}

}  // namespace torven
