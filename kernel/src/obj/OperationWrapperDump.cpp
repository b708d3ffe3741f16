// The outward forms of a run-time operation: its result records (its own,
// then one per child for a root) and its indented text dump. A record says
// whether the operation failed only where that is meaningful: a child that
// was not placed, or a root that still has quantity left or an unplaced
// child, carries the failure reasons; everything else an empty list.
#include <ostream>
#include <utility>

#include <boost/assert.hpp>
#include <json/value.h>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/OperationImpl.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/OperationWrapper.h"
#include "kernel/obj/WorkSchedule.h"
#include "libkestrel/time/TimeFormat.h"
#include "libkestrel/utility/StringIndent.h"

namespace aps {

namespace {

bool unplaced(const boost::shared_ptr<OperationSchedule>& schedule) {
  return !schedule || schedule->getAssignedResources().empty();
}

void writeIds(std::ostream& out, const OperationWrapper::Neighbours& neighbours) {
  if (!neighbours) return;
  for (const Operation* neighbour : *neighbours) {
    BOOST_ASSERT(neighbour);
    out << neighbour->getId() << ",";
  }
}

}  // namespace

Json::Value OperationWrapper::dump(bool withSchedules, const Operation*) const {
  Json::Value records(Json::arrayValue);
  Json::Value record(Json::objectValue);
  Json::Value failed(Json::arrayValue);

  if (type_ == SUB_OPERATION) {
    record["index"] = Json::Value::UInt64(index_);
    if (is_original_) record["operationId"] = id_;
    if (schedule_) {
      const boost::shared_ptr<CandidateResources>& combination = schedule_->getCandidateResources();
      const Candidate main = combination ? combination->mainResource : Candidate();
      const boost::shared_ptr<CandidateResourceImpl::DurationCalInfo> prepare =
          main ? main->getPrepareDur() : boost::shared_ptr<CandidateResourceImpl::DurationCalInfo>();
      if (prepare) {
        const WorkSchedule* process = schedule_->getSchedule(ScheduleTypeEnum::processSchedule);
        BOOST_ASSERT(process);
        // A process piece that occupies no time has no begin to feed from.
        if (process->isValid()) {
          record["feedingEndTime"] = libkestrel::time2str(process->beginTime() + prepare->calDur(quantity_));
        }
      }
    }
    if (unplaced(schedule_)) failed = failed_reason_;
  } else {
    record["operationId"] = id_;
    bool anyUnplaced = false;
    for (const boost::shared_ptr<Operation>& child : splitted_operations_) {
      BOOST_ASSERT(child);
      if (unplaced(child->getSchedule())) anyUnplaced = true;
    }
    if (anyUnplaced || getLeftQuantity() > 0.0) failed = failed_reason_;
    for (const boost::shared_ptr<Operation>& child : splitted_operations_) {
      Json::Value childRecord = std::move(child->dump(withSchedules, this)[0]);
      childRecord["parentId"] = id_;
      records.append(std::move(childRecord));
    }
  }

  record["failedReason"] = std::move(failed);
  record["quantity"] = quantity_;
  record["operationType"] = getOperationType();
  record["partCapacityType"] = getPartCapacityType();
  record["earliestBeginTime"] = libkestrel::time2str(earliest_start_);
  record["latestEndTime"] = libkestrel::time2str(latest_end_);

  if (withSchedules) {
    Json::Value pieces(Json::arrayValue);
    if (schedule_) {
      for (const WorkSchedule* piece : schedule_->getWorkSchedules()) {
        if (piece->isValid()) pieces.append(piece->dump());
      }
    }
    if (output_status_) record["schedules"] = std::move(pieces);
  }

  // Own record first: the result writer and readers expect a root before
  // its children. Records are moved, not copied: a deep copy per record
  // was about half of the result writer's time on large plants.
  Json::Value ordered(Json::arrayValue);
  ordered.append(std::move(record));
  for (Json::Value& child : records) ordered.append(std::move(child));
  return ordered;
}

void OperationWrapper::dumpAsRaw(std::ostream& out, const libkestrel::StringIndent& indent) const {
  out << indent << "ID:" << id_ << ",code:" << getCode() << ",index:" << index_ << " assignedIndex:"
      << assigned_index_ << ",quantity:" << quantity_ << ",earlistStart:" << libkestrel::time2str(earliest_start_)
      << ",latestEnd:" << libkestrel::time2str(latest_end_);
  out << ",prev:";
  writeIds(out, prev4routing_);
  out << ",next:";
  writeIds(out, next4routing_);
  if (schedule_) {
    out << "\n";
    schedule_->dumpAsRaw(out, libkestrel::StringIndent(indent, 2));
  }
  if (type_ == SUB_OPERATION) return;
  out << indent << "subOperations:\n";
  for (const boost::shared_ptr<Operation>& child : splitted_operations_) {
    BOOST_ASSERT(child);
    child->dumpAsRaw(out, libkestrel::StringIndent(indent, 4));
  }
  out << "\n\n";
}

}  // namespace aps
