/*
 * Writes, copies and merges a scheduled piece of work, including the free-form Json "extra" it
 * carries. The dumps first reduce the piece's resources to a sorted list joined with the candidate
 * records of the owning placement, then write that list in up to three shapes through a JsonSink.
 * dump() builds a Json value from the same writeRecord() that serves other sinks. Reads of extra
 * go through valueOrEmpty() and writes through made(), so a piece without extra can be read
 * without being given one.
 */
#include "kernel/obj/WorkSchedule.h"

#include <algorithm>
#include <ostream>
#include <sstream>
#include <vector>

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
#include "kernel/utility/JsonValueBuilder.h"
#include "libkestrel/time/TimeFormat.h"
#include "libkestrel/utility/StringIndent.h"
#include "objweave/Binder.h"

namespace aps {

namespace {

const char* typeWord(ScheduleTypeEnum::Type type) { return ScheduleTypeEnum::enum_str_info[type]; }

bool isInteger(const Json::Value& value) {
  return value.type() == Json::intValue || value.type() == Json::uintValue;
}

// A resource of a piece as its record names it: the id and the
// operation-on-resource record the owning placement chose for it (none
// when it chose none).
struct WorkPieceResource {
  // Both pointers borrow: the id belongs to the Resource and the record to its candidate, so a
  // list of these must not outlive them.
  const std::string* id;
  const CandidateResourceImpl* chosen;
};

// The resources that are not dummies, by id in byte order without repeats.
// A fixed piece may sit on a resource the operation has no candidate for,
// and a piece not (or no longer) owned by a placement has no candidates to
// name: such resources are named without a record rather than failing the
// whole result. Of several candidates with records for one id the last wins.
template <class Resources>
std::vector<WorkPieceResource> workPieceResources(const WorkSchedule& piece, const Resources& resources) {
  std::vector<WorkPieceResource> held;
  for (const Resource* resource : resources) {
    if (!resource->isDummy()) held.push_back({&resource->resourceId, nullptr});
  }
  if (held.empty()) return held;
  const auto byId = [](const WorkPieceResource& a, const WorkPieceResource& b) { return *a.id < *b.id; };
  // Sorting serves both steps that follow: unique() drops only neighbouring repeats, and the
  // lower_bound() below needs the same order. Ids are compared by text, so two Resource objects
  // with one id become one entry.
  std::sort(held.begin(), held.end(), byId);
  held.erase(std::unique(held.begin(), held.end(),
                         [](const WorkPieceResource& a, const WorkPieceResource& b) { return *a.id == *b.id; }),
             held.end());

  const boost::shared_ptr<OperationSchedule> owner = piece.getOperationSchedule();
  const boost::shared_ptr<CandidateResources> combination = owner ? owner->getCandidateResources() : nullptr;
  if (!combination) return held;
  for (const boost::shared_ptr<CandidateResource>& candidate : combination->getAllResources()) {
    if (!candidate) continue;
    BOOST_ASSERT(candidate->resource());
    if (candidate->resource()->isDummy()) continue;
    const boost::shared_ptr<CandidateResourceImpl>& record = candidate->getImpl();
    // A record without an operationOnResourceId is passed over, which lets the writers below
    // dereference that id whenever chosen is set.
    if (!record || !record->operationOnResourceId) continue;
    const WorkPieceResource probe{&record->resourceId, nullptr};
    const auto found = std::lower_bound(held.begin(), held.end(), probe, byId);
    // Records for resources the piece does not hold find no equal id and are dropped. With held
    // ids A and C, a record for B lands on C in the search and fails this comparison.
    if (found != held.end() && *found->id == record->resourceId) found->chosen = record.get();
  }
  return held;
}

bool workPieceAnyChosen(const std::vector<WorkPieceResource>& held) {
  return std::any_of(held.begin(), held.end(), [](const WorkPieceResource& one) { return one.chosen != nullptr; });
}

void writeWorkPieceIds(JsonSink& out, const std::vector<WorkPieceResource>& held) {
  out.beginArray();
  for (const WorkPieceResource& one : held) out.text(*one.id);
  out.endArray();
}

// Entries without a record are skipped, so this list can be shorter than the id list and positions
// in the two need not match: ids A, B, C with a record for B alone give one element.
void writeWorkPieceChosenIds(JsonSink& out, const std::vector<WorkPieceResource>& held) {
  out.beginArray();
  for (const WorkPieceResource& one : held) {
    if (one.chosen) out.text(*one.chosen->operationOnResourceId);
  }
  out.endArray();
}

void writeWorkPieceAssigned(JsonSink& out, const std::vector<WorkPieceResource>& held) {
  out.beginArray();
  for (const WorkPieceResource& one : held) {
    out.beginObject();
    // The names go out in ascending order here too: candidateResourceId, connId, resourceId. A
    // resource without a record gets just its resourceId.
    if (one.chosen) {
      out.key("candidateResourceId");
      out.text(*one.chosen->operationOnResourceId);
      if (one.chosen->connId) {
        out.key("connId");
        out.text(*one.chosen->connId);
      }
    }
    out.key("resourceId");
    out.text(*one.id);
    out.endObject();
  }
  out.endArray();
}

}  // namespace

// The cast gives the null pointer a type, which selects the Schedule constructor that takes an
// Operation.
WorkSchedule::WorkSchedule() : Schedule(static_cast<Operation*>(nullptr)) {}

WorkSchedule::WorkSchedule(const boost::posix_time::time_duration& dur) : Schedule(dur) {}

WorkSchedule::~WorkSchedule() = default;

// Makes a T from this piece's data whatever the piece's own type is, so a piece can be turned into
// another kind. T must derive from WorkSchedule for copy() to accept it.
template <class T>
boost::shared_ptr<Schedule> WorkSchedule::cloneAs() const {
  boost::shared_ptr<T> piece = TBQ_SharedNew<T>();
  copy(piece);
  return piece;
}

// The template body is visible in this source alone, so other sources can link only to the types
// instantiated here. A further piece type needs its own line; WorkSchedule itself is instantiated
// by clone().
template boost::shared_ptr<Schedule> WorkSchedule::cloneAs<SetupSchedule>() const;
template boost::shared_ptr<Schedule> WorkSchedule::cloneAs<ProcessSchedule>() const;
template boost::shared_ptr<Schedule> WorkSchedule::cloneAs<CleanupSchedule>() const;
template boost::shared_ptr<Schedule> WorkSchedule::cloneAs<BufferSchedule>() const;

boost::shared_ptr<Schedule> WorkSchedule::clone() const { return cloneAs<WorkSchedule>(); }

void WorkSchedule::setExtra(const std::string& key, const Json::Value& value) {
  // A null value is ignored, so this call can neither erase a key nor set it to null.
  if (value.isNull()) return;
  extra_.made()[key] = value;
}

// Replaces the whole extra, dropping the keys held before.
void WorkSchedule::setExtra(const Json::Value& value) { extra_.made() = value; }

Json::Value WorkSchedule::getExtra(const std::string& key) const {
  const Json::Value& extra = extra_.valueOrEmpty();
  // jsoncpp looks up a name only in an object or null, so any other kind of extra answers null
  // here instead of failing inside get().
  if (!extra.isObject()) return Json::Value();
  return extra.get(key, Json::Value());
}

Json::Value WorkSchedule::getExtra() const { return extra_.valueOrEmpty(); }

void WorkSchedule::clearExtra() {
  // Empties the held value but keeps it: an object becomes {} and not null, so a later dump still
  // writes an empty "extra" member.
  if (extra_) extra_->clear();
}

// Folds another piece's extra into this one by name. A name not held yet is taken over, lists are
// joined and of two signed integers the smaller stays. For example, {"n":5,"l":[1]} merged with
// {"n":3,"l":[2,1],"s":"x"} gives {"n":3,"l":[1,2,1],"s":"x"}; repeats in lists are kept.
void WorkSchedule::mergeExtra(const Json::Value& other) {
  if (!other.isObject()) return;
  for (const std::string& name : other.getMemberNames()) {
    const Json::Value& incoming = other[name];
    if (!extra_.valueOrEmpty().isMember(name)) {
      extra_.made()[name] = incoming;
      continue;
    }
    // extra_ holds a value at this point, because the name was just found in it.
    Json::Value& mine = (*extra_)[name];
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

// Overwrites by name, unlike mergeExtra(): the other side's value wins whatever its type, null
// included. Names the other side lacks stay untouched.
void WorkSchedule::resetExtra(const Json::Value& other) {
  if (!other.isObject()) return;
  for (const std::string& name : other.getMemberNames()) extra_.made()[name] = other[name];
}

Json::Value WorkSchedule::dump() const {
  JsonValueBuilder out;
  writeRecord(out);
  return out.take();
}

// Members in ascending byte order of their names, as the text form needs.
void WorkSchedule::writeRecord(JsonSink& out) const {
  // Gathered once, since the three resource members below must describe the same list.
  const std::vector<WorkPieceResource> held = workPieceResources(*this, assigned_resources_);
  // A CIP piece names the first change type of its cleaning; any other
  // piece passes on the change types its extra holds.
  const Json::Value* firstOf = nullptr;
  const Json::Value* whole = nullptr;
  const Json::Value& extra = extra_.valueOrEmpty();
  if (extra.isObject()) {
    static const Json::Value kCip("CIP");
    // The effective mark decides before the content does: a CIP piece whose cipInfo has no change
    // types writes no changeTypes member, even if its extra holds one at the top level.
    if (extra.get("effective", Json::Value()) == kCip) {
      // Reading through a const value yields null for a missing name and adds nothing. The
      // isObject() test must come before the inner lookup, which jsoncpp permits only on an object
      // or null.
      const Json::Value& cip = extra["cipInfo"];
      if (cip.isObject() && cip["changeTypes"].isArray() && !cip["changeTypes"].empty()) firstOf = &cip["changeTypes"];
    } else if (extra.isMember("changeTypes")) {
      whole = &extra["changeTypes"];
    }
  }

  // A new member has to be placed by its name's byte order, as occupyTime stands before
  // operationOnResourceIds. Members with nothing to say are left out, not written empty.
  out.beginObject();
  if (!held.empty()) {
    out.key("assignedResources");
    writeWorkPieceAssigned(out, held);
  }
  if (firstOf) {
    out.key("changeTypes");
    out.beginArray();
    // Still written as a list, of one element, so readers meet the same shape as in the other
    // branch. firstOf is set only for a non-empty array, which makes index 0 valid.
    out.value((*firstOf)[0]);
    out.endArray();
  } else if (whole) {
    out.key("changeTypes");
    out.value(*whole);
  }
  out.key("dur");
  out.text(libkestrel::time2str(time_block_->getDur()));
  if (!extra.isNull()) {
    out.key("extra");
    out.value(extra);
  }
  out.key("occupyTime");
  // Needs the piece to have its operation and its time block; neither pointer is checked here.
  time_block_->writeOccupied(out, operation_->getBreakLimitTags(), false);
  if (workPieceAnyChosen(held)) {
    out.key("operationOnResourceIds");
    writeWorkPieceChosenIds(out, held);
  }
  if (!held.empty()) {
    out.key("resourceIds");
    writeWorkPieceIds(out, held);
  }
  out.key("type");
  out.text(typeWord(type()));
  out.endObject();
}

// Describes the resources the caller passes, not the piece's assigned ones, yet takes the records
// from the piece's own placement. With no resource other than dummies, out is left untouched.
void WorkSchedule::dumpResource(const std::set<Resource*>& resources, Json::Value& out) const {
  const std::vector<WorkPieceResource> held = workPieceResources(*this, resources);
  if (held.empty()) return;
  // One builder serves the three lists in turn; take() must empty it before the next list begins.
  JsonValueBuilder part;
  writeWorkPieceIds(part, held);
  out["resourceIds"] = part.take();
  if (workPieceAnyChosen(held)) {
    writeWorkPieceChosenIds(part, held);
    out["operationOnResourceIds"] = part.take();
  }
  writeWorkPieceAssigned(part, held);
  out["assignedResources"] = part.take();
}

std::string WorkSchedule::dumpAsRaw() const {
  return std::string("\n") + typeWord(type()) + "\n" + "beginTime:" + libkestrel::time2str(beginTime()) +
         "\nendTime:" + libkestrel::time2str(endTime()) + "\n" + "timeWithDur:\n" + time_block_->dumpAsRaw() + "\n";
}

// Writes the same facts as the string form straight to a stream, with the times indented below the
// type word and the block's own lines one step deeper.
void WorkSchedule::dumpAsRaw(std::ostream& out, const libkestrel::StringIndent& indent) const {
  out << indent << typeWord(type()) << "\n";
  const libkestrel::StringIndent inner(indent, 2);
  out << inner << "beginTime:" << libkestrel::time2str(beginTime()) << "\n";
  out << inner << "endTime:" << libkestrel::time2str(endTime()) << "\n";
  out << inner << "timeWithDur:" << "\n";
  time_block_->dumpAsRaw(out, libkestrel::StringIndent(inner, 2));
}

// Adds extra to what Schedule::copy() carries over. clone() and cloneAs() both come through here,
// so a new member of this class is lost in clones unless it is copied here.
void WorkSchedule::copy(boost::shared_ptr<WorkSchedule> target) const {
  target->extra_ = extra_;
  Schedule::copy(target);
}

void WorkSchedule::setBind(objweave::Binder* binder, bool decoding) {
  // Bound through a held value, which goes again when the binding leaves none.
  Json::Value& extra = extra_.made();
  binder->bind("extra", extra, &extra);
  // The reference bound above dies with this reset and must not be used after it.
  if (extra.isNull()) extra_.reset();
  Schedule::setBind(binder, decoding);
}

}  // namespace aps
