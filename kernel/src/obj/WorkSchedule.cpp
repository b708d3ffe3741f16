#include "kernel/obj/WorkSchedule.h"

#include <map>
#include <ostream>
#include <sstream>

#include <boost/assert.hpp>

#include "kernel/obj/BufferSchedule.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/CleanupSchedule.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/SetupSchedule.h"
#include "kernel/obj/TimeBlock4FixedDur.h"
#include "libkestrel/time/TimeFormat.h"
#include "libkestrel/utility/StringIndent.h"
#include "objweave/Binder.h"

namespace aps {

namespace {

const char* typeWord(ScheduleTypeEnum::Type type) { return ScheduleTypeEnum::enum_str_info[type]; }

bool isInteger(const Json::Value& value) {
  return value.type() == Json::intValue || value.type() == Json::uintValue;
}

}  // namespace

WorkSchedule::WorkSchedule() : Schedule(static_cast<Operation*>(nullptr)) {}

WorkSchedule::WorkSchedule(const boost::posix_time::time_duration& dur) : Schedule(dur) {}

WorkSchedule::~WorkSchedule() = default;

template <class T>
boost::shared_ptr<Schedule> WorkSchedule::cloneAs() const {
  boost::shared_ptr<T> piece = TBQ_SharedNew<T>();
  copy(piece);
  return piece;
}

template boost::shared_ptr<Schedule> WorkSchedule::cloneAs<SetupSchedule>() const;
template boost::shared_ptr<Schedule> WorkSchedule::cloneAs<ProcessSchedule>() const;
template boost::shared_ptr<Schedule> WorkSchedule::cloneAs<CleanupSchedule>() const;
template boost::shared_ptr<Schedule> WorkSchedule::cloneAs<BufferSchedule>() const;

boost::shared_ptr<Schedule> WorkSchedule::clone() const { return cloneAs<WorkSchedule>(); }

void WorkSchedule::setExtra(const std::string& key, const Json::Value& value) {
  if (value.isNull()) return;
  extra_[key] = value;
}

void WorkSchedule::setExtra(const Json::Value& value) { extra_ = value; }

Json::Value WorkSchedule::getExtra(const std::string& key) const {
  if (!extra_.isObject()) return Json::Value();
  return extra_.get(key, Json::Value());
}

Json::Value WorkSchedule::getExtra() const { return extra_; }

void WorkSchedule::clearExtra() { extra_.clear(); }

void WorkSchedule::mergeExtra(const Json::Value& other) {
  if (!other.isObject()) return;
  for (const std::string& name : other.getMemberNames()) {
    const Json::Value& incoming = other[name];
    if (!extra_.isMember(name)) {
      extra_[name] = incoming;
      continue;
    }
    Json::Value& mine = extra_[name];
    if (incoming.isArray()) {
      // Only a list (or nothing yet) can grow; any other value stays.
      if (mine.isArray() || mine.isNull()) {
        for (const Json::Value& element : incoming) mine.append(element);
      }
    } else if (isInteger(incoming)) {
      if (mine.isNull() || incoming < mine) mine = incoming;
    }
  }
}

void WorkSchedule::resetExtra(const Json::Value& other) {
  if (!other.isObject()) return;
  for (const std::string& name : other.getMemberNames()) extra_[name] = other[name];
}

Json::Value WorkSchedule::dump() const {
  Json::Value out = time_block_->dump(operation_->getBreakLimitTags(), false);
  dumpResource(assigned_resources_, out);
  out["type"] = typeWord(type());
  if (extra_.isNull()) return out;
  out["extra"] = extra_;
  if (extra_.isObject() && extra_.get("effective", Json::Value()) == Json::Value("CIP")) {
    const Json::Value cip = extra_.get("cipInfo", Json::Value());
    if (cip.isObject() && cip.isMember("changeTypes") && cip["changeTypes"].isArray() &&
        !cip["changeTypes"].empty()) {
      out["changeTypes"].append(cip["changeTypes"][0]);
    }
  } else if (extra_.isObject() && extra_.isMember("changeTypes")) {
    out["changeTypes"] = extra_["changeTypes"];
  }
  return out;
}

void WorkSchedule::dumpResource(const std::set<Resource*>& resources, Json::Value& out) const {
  std::set<std::string> ids;
  for (const Resource* resource : resources) {
    if (!resource->isDummy()) ids.insert(resource->resourceId);
  }
  if (ids.empty()) return;
  for (const std::string& id : ids) out["resourceIds"].append(id);

  // A piece not (or no longer) owned by a placement has no candidates to
  // name; its resources are all that can be written.
  const boost::shared_ptr<OperationSchedule> owner = getOperationSchedule();
  const boost::shared_ptr<CandidateResources> combination = owner ? owner->getCandidateResources() : nullptr;
  std::map<std::string, boost::shared_ptr<CandidateResource>> filed;
  if (combination) {
    for (const boost::shared_ptr<CandidateResource>& candidate : combination->getAllResources()) {
      if (!candidate) continue;
      BOOST_ASSERT(candidate->resource());
      if (candidate->resource()->isDummy()) continue;
      const boost::shared_ptr<CandidateResourceImpl>& record = candidate->getImpl();
      if (record && record->operationOnResourceId) filed[record->resourceId] = candidate;
    }
  }

  Json::Value entries(Json::arrayValue);
  for (const std::string& id : ids) {
    Json::Value entry;
    entry["resourceId"] = id;
    const auto found = filed.find(id);
    // A fixed piece may sit on a resource the operation has no candidate
    // for; the record still names the resource rather than failing the
    // whole result.
    if (found != filed.end()) {
      const CandidateResourceImpl& record = *found->second->getImpl();
      out["operationOnResourceIds"].append(*record.operationOnResourceId);
      entry["candidateResourceId"] = *record.operationOnResourceId;
      if (record.connId) entry["connId"] = *record.connId;
    }
    entries.append(entry);
  }
  out["assignedResources"] = entries;
}

std::string WorkSchedule::dumpAsRaw() const {
  return std::string("\n") + typeWord(type()) + "\n" + "beginTime:" + libkestrel::time2str(beginTime()) +
         "\nendTime:" + libkestrel::time2str(endTime()) + "\n" + "timeWithDur:\n" + time_block_->dumpAsRaw() + "\n";
}

void WorkSchedule::dumpAsRaw(std::ostream& out, const libkestrel::StringIndent& indent) const {
  out << indent << typeWord(type()) << "\n";
  const libkestrel::StringIndent inner(indent, 2);
  out << inner << "beginTime:" << libkestrel::time2str(beginTime()) << "\n";
  out << inner << "endTime:" << libkestrel::time2str(endTime()) << "\n";
  out << inner << "timeWithDur:" << "\n";
  time_block_->dumpAsRaw(out, libkestrel::StringIndent(inner, 2));
}

void WorkSchedule::copy(boost::shared_ptr<WorkSchedule> target) const {
  target->extra_ = extra_;
  Schedule::copy(target);
}

void WorkSchedule::setBind(objweave::Binder* binder, bool decoding) {
  binder->bind("extra", extra_, &extra_);
  Schedule::setBind(binder, decoding);
}

}  // namespace aps
