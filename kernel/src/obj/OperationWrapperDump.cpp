// The outward forms of a run-time operation: its result records (its own,
// then one per child for a root) and its indented text dump. A record says
// whether the operation failed only where that is meaningful: a child that
// was not placed, or a root that still has quantity left or an unplaced
// child, carries the failure reasons; everything else an empty list.
#include <ostream>
#include <string>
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
#include "kernel/utility/JsonValueBuilder.h"
#include "libkestrel/time/TimeFormat.h"
#include "libkestrel/utility/StringIndent.h"

namespace aps {

namespace {

bool unplaced(const boost::shared_ptr<OperationSchedule>& schedule) {
  return !schedule || !schedule->hasAssignedResources();
}

void writeIds(std::ostream& out, const OperationWrapper::Neighbours& neighbours) {
  if (!neighbours) return;
  for (const Operation* neighbour : *neighbours) {
    BOOST_ASSERT(neighbour);
    out << neighbour->getId() << ",";
  }
}

}  // namespace

Json::Value OperationWrapper::dump(bool withSchedules, const Operation* caller) const {
  JsonValueBuilder records;
  records.beginArray();
  writeRecords(records, withSchedules, caller);
  records.endArray();
  return records.take();
}

void OperationWrapper::writeRecords(JsonSink& out, bool withSchedules, const Operation* caller) const {
  // Own record first: the result writer and readers expect a root before
  // its children.
  writeOwnRecord(out, withSchedules, caller, RecordOverrides());
  if (type_ == SUB_OPERATION) return;
  RecordOverrides asChild;
  asChild.parentId = &id_;
  for (const boost::shared_ptr<Operation>& child : splitted_operations_) {
    child->writeOwnRecord(out, withSchedules, this, asChild);
  }
}

// Members in ascending byte order of their names, as the text form needs.
void OperationWrapper::writeOwnRecord(JsonSink& out, bool withSchedules, const Operation*,
                                      const RecordOverrides& overrides) const {
  const bool piece = type_ == SUB_OPERATION;
  bool failed = false;
  bool feeding = false;
  boost::posix_time::ptime feedingEnd;
  if (piece) {
    if (schedule_) {
      // Looked at through plain pointers: a record is written for every
      // piece, and shared copies of these would only be counted and dropped.
      const CandidateResources* combination = schedule_->getCandidateResources().get();
      const CandidateResource* main = combination ? combination->mainResource.get() : nullptr;
      const CandidateResourceImpl* impl = main ? main->getImpl().get() : nullptr;
      const CandidateResourceImpl::DurationCalInfo* prepare = impl ? impl->prepareDur.get() : nullptr;
      if (prepare) {
        const WorkSchedule* process = schedule_->getSchedule(ScheduleTypeEnum::processSchedule);
        BOOST_ASSERT(process);
        // A process piece that occupies no time has no begin to feed from.
        if (process->isValid()) {
          feeding = true;
          feedingEnd = process->beginTime() + prepare->calDur(quantity_);
        }
      }
    }
    failed = unplaced(schedule_);
  } else {
    bool anyUnplaced = false;
    for (const boost::shared_ptr<Operation>& child : splitted_operations_) {
      BOOST_ASSERT(child);
      if (unplaced(child->getSchedule())) anyUnplaced = true;
    }
    failed = anyUnplaced || getLeftQuantity() > 0.0;
  }

  out.beginObject();
  out.key("earliestBeginTime");
  out.time(earliest_start_);
  out.key("failedReason");
  if (failed) {
    out.value(failed_reason_.valueOrEmpty());
  } else {
    out.beginArray();
    out.endArray();
  }
  if (feeding) {
    out.key("feedingEndTime");
    out.time(feedingEnd);
  }
  if (overrides.index || piece) {
    out.key("index");
    out.unsignedInteger(overrides.index ? *overrides.index : index_);
  }
  out.key("latestEndTime");
  out.time(latest_end_);
  if (!piece || is_original_) {
    out.key("operationId");
    out.text(id_);
  }
  out.key("operationType");
  out.text(getOperationType());
  if (overrides.parentId) {
    out.key("parentId");
    out.text(*overrides.parentId);
  }
  out.key("partCapacityType");
  out.text(getPartCapacityType());
  out.key("quantity");
  out.real(overrides.quantity ? *overrides.quantity : quantity_);
  if (withSchedules && output_status_) {
    out.key("schedules");
    out.beginArray();
    if (schedule_) {
      for (const WorkSchedule* work : schedule_->getWorkSchedules()) {
        if (work->isValid()) work->writeRecord(out);
      }
    }
    out.endArray();
  }
  out.endObject();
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
