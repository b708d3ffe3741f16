/*
 * Holds the setup, process and cleanup pieces of one operation and presents them as a single
 * schedule, passing resource assignment on to them and putting times and durations together from
 * theirs. Each linked piece points back to this object through a shared pointer, so the schedule
 * must already be owned by one before pieces are added or init is called. The candidate resources
 * say which main and tool resources selectResources assigns, and the main one also sets the
 * buffers and the setup and cleanup durations. init has the calculator work out the durations and
 * then registers the schedule with its operation.
 */
#include "kernel/obj/OperationSchedule.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <sstream>
#include <utility>

#include <boost/assert.hpp>
#include <boost/make_shared.hpp>
#include <json/value.h>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "kernel/calculator/PropertyCalculator.h"
#include "kernel/manager/CalculatorMgr.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/CleanupSchedule.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/SetupSchedule.h"
#include "kernel/obj/TimeBlock4FixedDur.h"
#include "libkestrel/time/MinDurInfo.h"
#include "libkestrel/time/TimeFormat.h"
#include "libkestrel/utility/StringIndent.h"

namespace aps {

using boost::posix_time::ptime;
using boost::posix_time::time_duration;

namespace {

// What `root` still has to place with `piece` among its pieces: its left
// quantity, and the piece's own units when the root lists it already.
double unitsToPlace(const Operation& root, const Operation& piece) {
  // The piece is recognised by address, not by id. With 4 units left in the root, a listed piece
  // of 2.5 gives 6.5, while an unlisted one gives 4.
  const std::vector<boost::shared_ptr<Operation>>& listed = root.getSplittedOperations();
  const bool counted = std::any_of(listed.begin(), listed.end(),
                                   [&piece](const boost::shared_ptr<Operation>& held) { return held.get() == &piece; });
  return root.getLeftQuantity() + (counted ? piece.getQuantity() : 0.0);
}

// What beginTime()/endTime() hand back after reporting a schedule without
// pieces; the assertion handler ends the process before anyone reads it.
const ptime kNoTime;

// The object behind a pointer that must be set; an empty one fails the
// shared pointer's own assertion ("px != 0").
template <class T>
T& need(const boost::shared_ptr<T>& p) {
  return *p;
}

// Looked up at each use and not kept, so a calculator exchanged in the manager takes effect at the
// next call.
const PropertyCalculator& calculator() { return need(CalculatorMgr::instance().propertyCalculator); }

const CandidateResourceImpl& candidateRecordOf(const OperationSchedule::Candidate& candidate) {
  return need(need(candidate).getImpl());
}

}  // namespace

// ---- construction ------------------------------------------------------------

OperationSchedule::OperationSchedule(Operation* op) : Schedule(op), buffer_before_(0, 0, 0), buffer_after_(0, 0, 0) {}

// Demands a main candidate with a resource, since the buffers are read from it at once;
// takeBuffersOfMain is the variant that tolerates their absence.
OperationSchedule::OperationSchedule(Operation* op, const boost::shared_ptr<CandidateResources>& candidates)
    : OperationSchedule(op) {
  candidate_resources_ = candidates;
  const Resource& resource = need(need(need(candidate_resources_).mainResource).resource());
  buffer_before_ = resource.bufferTimeBefore;
  buffer_after_ = resource.bufferTimeAfter;
}

OperationSchedule::OperationSchedule(Operation& op, Candidate main, std::vector<Candidate> tools)
    : OperationSchedule(&op, TBQ_SharedNew<CandidateResources>(std::move(main), tools)) {}

OperationSchedule::~OperationSchedule() = default;

// ---- identity ----------------------------------------------------------------

boost::shared_ptr<OperationSchedule> OperationSchedule::getShared() {
  // Works only once a shared pointer owns this object, so neither this nor anything that links a
  // piece may be called from a constructor.
  return boost::static_pointer_cast<OperationSchedule>(shared_from_this());
}

boost::shared_ptr<const OperationSchedule> OperationSchedule::getShared() const {
  return boost::static_pointer_cast<const OperationSchedule>(shared_from_this());
}

boost::shared_ptr<Schedule> OperationSchedule::clone() const {
  // Copying through the base interface is not supported; clonePtr makes the copies.
  BOOST_ASSERT(false);
  return boost::shared_ptr<Schedule>();
}

// Moves the schedule and its present pieces to another operation together, so that a piece never
// refers to a different operation than the whole. The qualified call runs the base version even
// where a piece overrides it.
void OperationSchedule::setOperation(Operation* op) {
  operation_ = op;
  const boost::shared_ptr<OperationSchedule> self = getShared();
  setOperationSchedule(self);
  for (WorkSchedule* piece : getWorkSchedules()) {
    piece->setOperationSchedule(self);
    piece->Schedule::setOperation(op);
  }
}

// Hands the piece the operation held at this moment; a later change has to go through setOperation
// to reach it.
void OperationSchedule::link(Schedule* piece) {
  piece->setOperationSchedule(getShared());
  piece->Schedule::setOperation(operation_);
}

// Turns a raw piece into a shared one. If the piece already has an owner, that ownership is
// joined, because a second independent shared pointer would delete the object twice.
template <class T>
boost::shared_ptr<T> OperationSchedule::adopt(T* piece) {
  if (piece == nullptr) return boost::shared_ptr<T>();
  const boost::shared_ptr<Schedule> owned = piece->weak_from_this().lock();
  if (owned) return boost::static_pointer_cast<T>(owned);
  // Nobody owns it yet: ours, deleted with `delete`, never back to a pool.
  return boost::shared_ptr<T>(piece);
}

// ---- pieces ------------------------------------------------------------------

WorkSchedule* OperationSchedule::getSchedule(ScheduleTypeEnum::Type type) const {
  // The pointer is borrowed: it is null for an absent piece and stays valid only while the piece
  // has an owner.
  switch (type) {
    case ScheduleTypeEnum::processSchedule:
      return process_schedule_.get();
    case ScheduleTypeEnum::setupSchedule:
      return setup_schedule_.get();
    case ScheduleTypeEnum::cleanupSchedule:
      return cleanup_schedule_.get();
    default:
      return nullptr;
  }
}

// Lists the present pieces in time order, setup, process, cleanup, which getTimeBlock and the
// dumps rely on.
std::vector<WorkSchedule*> OperationSchedule::getWorkSchedules() const {
  std::vector<WorkSchedule*> pieces;
  pieces.reserve(3);
  if (setup_schedule_) pieces.push_back(setup_schedule_.get());
  if (process_schedule_) pieces.push_back(process_schedule_.get());
  if (cleanup_schedule_) pieces.push_back(cleanup_schedule_.get());
  return pieces;
}

// Creates the piece and may run only while there is none. The static duration comes from the
// calculator and depends on the main candidate, so the candidate resources must be set beforehand.
SetupSchedule* OperationSchedule::setupSchedule(const time_duration& dur) {
  BOOST_ASSERT(!setup_schedule_);
  setup_schedule_ = TBQ_SharedNew<SetupSchedule>(dur);
  link(setup_schedule_.get());
  setup_schedule_->setStaticDur(calculator().getSetupDur(*operation_, mainResource()));
  return setup_schedule_.get();
}

// Asks the calculator for nothing, so this piece can be created before any candidate is known.
ProcessSchedule* OperationSchedule::processSchedule(const time_duration& dur) {
  BOOST_ASSERT(!process_schedule_);
  process_schedule_ = TBQ_SharedNew<ProcessSchedule>(dur);
  link(process_schedule_.get());
  return process_schedule_.get();
}

CleanupSchedule* OperationSchedule::cleanupSchedule(const time_duration& dur) {
  BOOST_ASSERT(!cleanup_schedule_);
  cleanup_schedule_ = TBQ_SharedNew<CleanupSchedule>(dur);
  link(cleanup_schedule_.get());
  cleanup_schedule_->setStaticDur(calculator().getCleanupDur(*operation_, mainResource()));
  return cleanup_schedule_.get();
}

// Exchanges the piece, or clears it when given null. The former piece is not remembered as
// replaced, which setSchedule does.
SetupSchedule* OperationSchedule::setupSchedule(SetupSchedule* piece) {
  setup_schedule_ = adopt(piece);
  if (piece != nullptr) link(piece);
  return piece;
}

CleanupSchedule* OperationSchedule::cleanupSchedule(CleanupSchedule* piece) {
  cleanup_schedule_ = adopt(piece);
  if (piece != nullptr) link(piece);
  return piece;
}

// Returns a reference, so the case without a switch record needs an empty pointer that outlives
// the call.
const boost::shared_ptr<Schedule>& OperationSchedule::switchPiece(SwitchPieceMember which) const {
  static const boost::shared_ptr<Schedule> none;
  return switches_ ? (*switches_).*which : none;
}

// Clearing a member when no record exists allocates nothing; once there is a record, an empty
// piece overwrites the old entry.
void OperationSchedule::setSwitchPiece(SwitchPieceMember which, const boost::shared_ptr<Schedule>& piece) {
  if (!switches_) {
    if (!piece) return;
    switches_.reset(new SwitchPieces());
  }
  (*switches_).*which = piece;
}

void OperationSchedule::processSchedule(ProcessSchedule* piece) { process_schedule_ = adopt(piece); }

// Puts a piece in its place by its own type and links it to this schedule. A setup or cleanup
// piece that gives way is remembered in switches_; a process piece is not.
void OperationSchedule::setSchedule(Schedule* piece) {
  BOOST_ASSERT(piece != nullptr);
  switch (piece->type()) {
    case ScheduleTypeEnum::processSchedule:
      process_schedule_ = adopt(static_cast<ProcessSchedule*>(piece));
      break;
    case ScheduleTypeEnum::setupSchedule:
      // Must come before the assignment below, which lets go of the old piece.
      setSwitchPiece(&SwitchPieces::replacedSetup, setup_schedule_);
      setup_schedule_ = adopt(static_cast<SetupSchedule*>(piece));
      break;
    case ScheduleTypeEnum::cleanupSchedule:
      setSwitchPiece(&SwitchPieces::replacedCleanup, cleanup_schedule_);
      cleanup_schedule_ = adopt(static_cast<CleanupSchedule*>(piece));
      break;
    default:
      break;
  }
  link(piece);
}

// Compares by address and clears only the matching member. The piece may be destroyed here if this
// schedule was its last owner, and an entry for it in switches_ is left alone.
void OperationSchedule::removeSchedule(Schedule* piece) {
  if (setup_schedule_.get() == piece) setup_schedule_.reset();
  if (cleanup_schedule_.get() == piece) cleanup_schedule_.reset();
  if (process_schedule_.get() == piece) process_schedule_.reset();
}

// ---- durations and quantity ----------------------------------------------------

void OperationSchedule::init() {
  // The parameter carries this schedule and no point in time, so the durations are worked out
  // before any placement is known.
  PropertyCalculator::Parameter parameter(this, ptime(boost::posix_time::not_a_date_time), boost::shared_ptr<void>());
  calculator().calProcessDur(parameter);
  calculator().updateSwitchDur(parameter);
  BOOST_ASSERT(operation_ != nullptr);
  const boost::shared_ptr<OperationSchedule> self = getShared();
  // Only now does the operation learn of this schedule, after both calculator steps have gone
  // through.
  operation_->setSchedule(self);
  setOperationSchedule(self);
  time_block_.reset();
}

// Refreshes the durations of pieces that already exist, and does nothing without a main candidate,
// since the calculator needs one.
void OperationSchedule::initDur() {
  const bool hasMain = candidate_resources_ && candidate_resources_->mainResource;
  if (setup_schedule_ && hasMain) {
    setup_schedule_->setStaticDur(calculator().getSetupDur(*operation_, mainResource()));
    // The setup's dynamic duration is the total of its time block, so that piece must have a block
    // by now.
    setup_schedule_->setDynamicDur(need(setup_schedule_->getTimeBlock()).getTimeBlock().getTotalDur());
  }
  if (cleanup_schedule_ && hasMain) {
    cleanup_schedule_->setStaticDur(calculator().getCleanupDur(*operation_, mainResource()));
  }
}

// Pieces of 30 min, 2 h and 10 min give 2 h 40 min; a schedule without pieces gives zero.
time_duration OperationSchedule::getDur() const {
  time_duration total(0, 0, 0);
  for (const WorkSchedule* piece : getWorkSchedules()) total = total + piece->getDur();
  return total;
}

double OperationSchedule::getQuantity() const {
  // A process piece is required. Without a rule that splits by shift, its quantity is returned as
  // it is and no duration changes.
  const double quantity = need(process_schedule_).getQuantity();
  BOOST_ASSERT(operation_ != nullptr);
  const boost::shared_ptr<utility::MinDurInfo> minDur = operation_->getMinProcessDur();
  if (!minDur || !minDur->splitByShift) return quantity;
  // Halves away from zero. A piece that holds work never rounds to nothing,
  // which would keep its time taken for no units; and a piece cut from an
  // operation never rounds past what that operation still has to place, so
  // a rest that is not whole stays as it is.
  double whole = std::round(quantity);
  // 0.3 rounds to 0 and is raised to 1, but not above the operation's own quantity: an operation
  // of 0.4 units gives 0.4.
  if (quantity > 0.0 && whole <= 0.0) whole = std::min(1.0, operation_->getQuantity());
  if (operation_->getType() == Operation::SUB_OPERATION) {
    if (const boost::shared_ptr<Operation> root = operation_->getParentOperationPtr()) {
      // With nothing left in the root and a listed piece of 2.6 units, the rounded 3 comes back
      // down to 2.6. If the root is no longer there, this limit is skipped.
      whole = std::min(whole, unitsToPlace(*root, *operation_));
    }
  }
  // The time must match the returned units, so the process piece is sized again for them. Asking
  // for the quantity therefore changes its durations, although the method is const.
  const time_duration dur = candidateRecordOf(mainResource()).processDuration.calDur(whole);
  process_schedule_->setDynamicDur(dur);
  process_schedule_->setStaticDur(dur);
  return whole;
}

// ---- time ----------------------------------------------------------------------

const ptime& OperationSchedule::beginTime() const {
  // The earliest piece present decides: without a setup it is the process piece, and without that
  // the cleanup. The reference belongs to that piece and lasts only as long as it does.
  if (setup_schedule_) return setup_schedule_->beginTime();
  if (process_schedule_) return process_schedule_->beginTime();
  if (cleanup_schedule_) return cleanup_schedule_->beginTime();
  BOOST_ASSERT(false);
  return kNoTime;
}

const ptime& OperationSchedule::endTime() const {
  // The mirror of beginTime, asking from the cleanup backwards.
  if (cleanup_schedule_) return cleanup_schedule_->endTime();
  if (process_schedule_) return process_schedule_->endTime();
  if (setup_schedule_) return setup_schedule_->endTime();
  BOOST_ASSERT(false);
  return kNoTime;
}

boost::shared_ptr<TimeBlock4FixedDur> OperationSchedule::getTimeBlock() const {
  // Builds a new block at each call by adding the blocks of the pieces to an empty one, so
  // time_block_ is neither read nor changed. Without pieces the pointer is empty, not a block of
  // zero length.
  const std::vector<WorkSchedule*> pieces = getWorkSchedules();
  if (pieces.empty()) return boost::shared_ptr<TimeBlock4FixedDur>();
  boost::shared_ptr<TimeBlock4FixedDur> block = boost::make_shared<TimeBlock4FixedDur>(time_duration(0, 0, 0));
  for (const WorkSchedule* piece : pieces) block->addTimeBlocks(piece->getTimeBlock());
  return block;
}

ptime OperationSchedule::getEarlistBeginTime() const {
  // The first piece in time order with a known limit answers for the whole; later pieces are not
  // compared with it. If none knows one, a date far in the past stands for no limit.
  for (const WorkSchedule* piece : {static_cast<const WorkSchedule*>(setup_schedule_.get()),
                                    static_cast<const WorkSchedule*>(process_schedule_.get()),
                                    static_cast<const WorkSchedule*>(cleanup_schedule_.get())}) {
    if (piece && !piece->getEarlistBeginTime().is_not_a_date_time()) return piece->getEarlistBeginTime();
  }
  return ptime(boost::gregorian::date(1991, 1, 1));
}

ptime OperationSchedule::getLatestEndTime() const {
  // Asks from the last piece backwards, with a far future date when no piece has a limit.
  for (const WorkSchedule* piece : {static_cast<const WorkSchedule*>(cleanup_schedule_.get()),
                                    static_cast<const WorkSchedule*>(process_schedule_.get()),
                                    static_cast<const WorkSchedule*>(setup_schedule_.get())}) {
    if (piece && !piece->getLatestEndTime().is_not_a_date_time()) return piece->getLatestEndTime();
  }
  return ptime(boost::gregorian::date(9999, 1, 1));
}

// Neither this nor getLatestBeginTime works out a limit for the whole, so callers have to expect
// not_a_date_time.
ptime OperationSchedule::getEarlistEndTime() const { return ptime(boost::posix_time::not_a_date_time); }

ptime OperationSchedule::getLatestBeginTime() const { return ptime(boost::posix_time::not_a_date_time); }

// ---- resources -----------------------------------------------------------------

const OperationSchedule::Candidate& OperationSchedule::mainResource() const {
  // Fails when no candidate resources are set; the candidate it returns can itself still be empty.
  return need(candidate_resources_).mainResource;
}

const std::vector<OperationSchedule::Candidate>& OperationSchedule::toolResources() const {
  return need(candidate_resources_).toolResources;
}

// Each piece gets the resource only if the resource takes its type, while the schedule as a whole
// is assigned in any case.
void OperationSchedule::assign2Resource(Resource* resource) {
  for (WorkSchedule* piece : getWorkSchedules()) {
    if (resource->takes(piece->type())) piece->assign2Resource(resource);
  }
  Schedule::assign2Resource(resource);
}

// Applies the same test as assign2Resource, so a piece is asked to release only a resource of a
// kind it could have been given.
void OperationSchedule::removeResource(Resource* resource) {
  for (WorkSchedule* piece : getWorkSchedules()) {
    if (resource->takes(piece->type())) piece->removeResource(resource);
  }
  Schedule::removeResource(resource);
}

// Gathered from the pieces, so a resource that takes none of their types is missing here even
// after assign2Resource was called with it.
std::set<Resource*> OperationSchedule::getAssignedResources() const {
  std::set<Resource*> all;
  for (const WorkSchedule* piece : getWorkSchedules()) {
    const std::set<Resource*> own = piece->getAssignedResources();
    all.insert(own.begin(), own.end());
  }
  return all;
}

bool OperationSchedule::hasAssignedResources() const {
  // Asked for every placement and every record written: no set is built.
  return (setup_schedule_ && setup_schedule_->hasAssignedResources()) ||
         (process_schedule_ && process_schedule_->hasAssignedResources()) ||
         (cleanup_schedule_ && cleanup_schedule_->hasAssignedResources());
}

// Every candidate, main and tools, must have its resource by now. unselectResources walks the same
// list, so the candidates must not be exchanged between the two calls.
void OperationSchedule::selectResources() {
  for (const Candidate& candidate : need(candidate_resources_).getAllResources()) {
    assign2Resource(&need(need(candidate).resource()));
  }
}

void OperationSchedule::unselectResources() {
  for (const Candidate& candidate : need(candidate_resources_).getAllResources()) {
    removeResource(&need(need(candidate).resource()));
  }
}

bool OperationSchedule::supportSubTask(ScheduleTypeEnum::Type type) const {
  // The main resource counts even when it is a dummy, whereas a dummy tool is passed over below.
  if (need(need(mainResource()).resource()).takes(type)) return true;
  for (const Candidate& tool : candidate_resources_->toolResources) {
    const Resource& resource = need(need(tool).resource());
    if (!resource.isDummy() && resource.takes(type)) return true;
  }
  return false;
}

// Leaves the buffers as they are when the main candidate or its resource is missing.
void OperationSchedule::takeBuffersOfMain() {
  if (!candidate_resources_ || !candidate_resources_->mainResource) return;
  const boost::shared_ptr<Resource>& resource = candidate_resources_->mainResource->resource();
  if (!resource) return;
  buffer_before_ = resource->bufferTimeBefore;
  buffer_after_ = resource->bufferTimeAfter;
}

// Rebuilds the candidate resources from what the pieces are actually assigned to. Assigned
// resources are first matched with the operation's candidates, the unmatched ones then get
// candidates of their own, and at the end the tools are chosen to fit the match code of the main
// one.
void OperationSchedule::processCandidateResource() {
  BOOST_ASSERT(operation_ != nullptr);
  Candidate main;
  std::map<std::string, std::vector<Candidate>> groups;
  std::vector<Resource*> uncovered;
  for (Resource* resource : getAssignedResources()) {
    bool found = false;
    // The loop does not stop at the first hit, because one resource may have several candidates
    // that differ in match code. For a tool all of them are kept for the choice below.
    for (const Candidate& candidate : operation_->getAllCandidateResources()) {
      if (!candidate || candidate->resource().get() != resource) continue;
      found = true;
      if (candidate->isMainResource()) {
        main = candidate;
        buffer_before_ = resource->bufferTimeBefore;
        buffer_after_ = resource->bufferTimeAfter;
      } else {
        groups[resource->resourceId].push_back(candidate);
      }
    }
    if (!found) uncovered.push_back(resource);
  }
  if (!main) {
    LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), "MainResource is Missing for operation:" << operation_->getId());
  }
  for (Resource* resource : uncovered) {
    // A default record, named after the resource so that the candidate can
    // be re-bound to another set of plans.
    const boost::shared_ptr<CandidateResourceImpl> record = boost::make_shared<CandidateResourceImpl>();
    record->resourceId = resource->resourceId;
    const Candidate made = TBQ_SharedNew<CandidateResource>(record, resource->shared_from_this());
    // Only the first unmatched resource can become the main one, and only if no listed candidate
    // did; the others become tools.
    if (!main) {
      made->setResourceType(ResourceTypeEnum::mainResource);
      main = made;
    } else {
      made->setResourceType(ResourceTypeEnum::toolResource);
      groups[resource->resourceId].push_back(made);
    }
  }
  std::vector<Candidate> tools;
  if (main) {
    const boost::shared_ptr<std::string>& matchCode = candidateRecordOf(main).matchCode;
    // With main code A, a tool resource offering B and A contributes its A candidate, and one
    // without that code contributes nothing. The break allows at most one candidate per resource.
    // When the main one has no code, every tool candidate without a code is taken.
    for (const auto& group : groups) {
      for (const Candidate& candidate : group.second) {
        const boost::shared_ptr<std::string>& code = candidateRecordOf(candidate).matchCode;
        if (matchCode) {
          if (code && *code == *matchCode) {
            tools.push_back(candidate);
            break;
          }
        } else if (!code) {
          tools.push_back(candidate);
        }
      }
    }
  }
  candidate_resources_ = TBQ_SharedNew<CandidateResources>(main, tools);
}

// ---- copy ----------------------------------------------------------------------

boost::shared_ptr<OperationSchedule> OperationSchedule::clonePtr() const {
  // The copy belongs to the same operation, but the operation is not told of it; init would do
  // that.
  const boost::shared_ptr<OperationSchedule> copy = TBQ_SharedNew<OperationSchedule>(operation_);
  copy->assigned_resources_ = assigned_resources_;
  copy->operation_schedule_ = operation_schedule_;
  copy->time_block_ = time_block_;
  copy->static_dur_ = static_dur_;
  copy->operation_id_ = operation_id_;
  copy->candidate_resources_ = candidate_resources_;
  // These shared pieces are only a starting point: setSchedule below needs them in place to record
  // them as replaced before the clones take over.
  copy->setup_schedule_ = setup_schedule_;
  copy->process_schedule_ = process_schedule_;
  copy->cleanup_schedule_ = cleanup_schedule_;
  copy->buffer_before_ = buffer_before_;
  copy->buffer_after_ = buffer_after_;
  copy->placeholder_ = placeholder_;
  // Each copy gets its own record, so changing a switch piece in one schedule does not show in the
  // other. The pieces named in it are still shared.
  if (switches_) copy->switches_.reset(new SwitchPieces(*switches_));
  if (committed_) copy->committed_.reset(new CommittedWork(*committed_));
  // New pieces for the copy; setSchedule relinks them to it (and keeps this
  // schedule's setup and cleanup pieces as the copy's replaced ones).
  for (const WorkSchedule* piece : {static_cast<const WorkSchedule*>(setup_schedule_.get()),
                                    static_cast<const WorkSchedule*>(cleanup_schedule_.get()),
                                    static_cast<const WorkSchedule*>(process_schedule_.get())}) {
    if (piece == nullptr) continue;
    // The twin keeps the clone alive until adopt joins its ownership; a bare pointer from a
    // temporary would already be dangling.
    const boost::shared_ptr<Schedule> twin = piece->clone();
    copy->setSchedule(twin.get());
  }
  // The copy starts without resources. The set comes by value from this schedule, so removing from
  // the copy does not disturb the loop, and this schedule keeps its own assignments.
  for (Resource* resource : getAssignedResources()) copy->removeResource(resource);
  return copy;
}

// ---- output --------------------------------------------------------------------

Json::Value OperationSchedule::dump() const {
  BOOST_ASSERT(operation_ != nullptr);
  Json::Value out(Json::objectValue);
  // An operation that is not an original one is written with its parent, quantity and index, and
  // needs that parent to exist. An original one is written under its own id with index 0.
  if (operation_->getType() != Operation::ORIGINAL_OPERATION) {
    out["parentId"] = need(operation_->getParentOperationPtr()).getId();
    out["quantity"] = Json::Value(operation_->getQuantity());
    out["index"] = Json::Value(static_cast<Json::Int64>(operation_->getIndex()));
    if (operation_->isOriginalOperation()) out["operationId"] = operation_->getId();
  } else {
    out["operationId"] = operation_->getId();
    out["index"] = Json::Value(0);
  }
  out["earliestBeginTime"] = libkestrel::time2str(operation_->getEarliestStart());
  out["latestEndTime"] = libkestrel::time2str(operation_->getLatestEnd());
  // The reference points into out, so the pieces appended below land in the result. The array is
  // present even when no piece is valid.
  Json::Value& pieces = out["schedules"] = Json::Value(Json::arrayValue);
  for (const WorkSchedule* piece : getWorkSchedules()) {
    if (piece->isValid()) pieces.append(piece->dump());
  }
  return out;
}

// Needs at least one piece, since beginTime and endTime assert without one. Unlike dump, it also
// writes pieces that are not valid, indented two steps deeper than the times.
void OperationSchedule::dumpAsRaw(std::ostream& out, const libkestrel::StringIndent& indent) const {
  const libkestrel::StringIndent outer(indent, 2);
  const libkestrel::StringIndent inner(outer, 2);
  out << outer << "beginTime:" << libkestrel::time2str(beginTime()) << "\n";
  out << outer << "endTime:" << libkestrel::time2str(endTime()) << "\n";
  for (const WorkSchedule* piece : getWorkSchedules()) piece->dumpAsRaw(out, inner);
  out << "\n";
}

// Starts on a fresh line with an empty base indent, so the text can follow a log prefix.
std::string OperationSchedule::dumpAsRaw() const {
  std::ostringstream out;
  out << "\n";
  dumpAsRaw(out, libkestrel::StringIndent("", ' '));
  return out.str();
}

}  // namespace aps
