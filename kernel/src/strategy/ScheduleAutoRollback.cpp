/*
 * Replaces the switch pieces beside an operation being inserted: the previous neighbour's cleanup
 * and the next neighbour's setup leave the solution, and pieces with newly judged durations take
 * their place. genBackup does the swap and returns a record that works like a transaction:
 * destroying it removes the new pieces and puts the old ones back. For another outcome the caller
 * first uses keepInPlace, setCarriedSchedule or clear, which empty one or both of the lists the
 * destructor works from. A null record means the swap failed; a record with empty lists means
 * neither side had a piece to replace.
 */
#include "kernel/strategy/ScheduleAutoRollback.h"

#include <utility>

#include <json/value.h>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/CleanupSchedule.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/SetupSchedule.h"
#include "kernel/obj/TimeBlock4FixedDur.h"
#include "kernel/strategy/ScheduleAssignStrategy.h"

namespace aps {

namespace {

typedef std::vector<boost::shared_ptr<CandidateResource>> Candidates;

// The candidates the piece stands on; a resource the operation has no
// candidate for cannot be searched again and is left out.
Candidates candidatesOf(Schedule* piece) {
  Candidates found;
  for (auto& candidate : CandidateResources::getCandidateResources(piece)) {
    if (candidate) found.push_back(std::move(candidate));
  }
  return found;
}

// A new piece of kind T standing in for `old`: same extra, operation, owner
// and static duration, with the dynamic duration `dur`.
template <class T>
boost::shared_ptr<T> rebuilt(const WorkSchedule& old, const boost::posix_time::time_duration& dur) {
  boost::shared_ptr<T> piece = TBQ_SharedNew<T>(old.getDur());
  piece->setExtra(old.getExtra());
  piece->setOperation(old.getOperation());
  piece->setOperationSchedule(old.getOperationSchedule());
  piece->setStaticDur(old.getStaticDur());
  piece->setDynamicDur(dur);
  return piece;
}

// A setup or cleanup the input fixed stays as given, whatever the table
// asks beside it: the neighbour's own pieces take the changeover, outside it.
bool givenByInput(const Schedule& piece) {
  // One holding resource is enough; a piece with no assigned resources counts as not given and may
  // be replaced.
  for (const Resource* resource : piece.getAssignedResources()) {
    if (resource->holdsFixedSwitch(piece)) return true;
  }
  return false;
}

}  // namespace

// Both sides follow the same path: judge the new duration, take the old piece out, build its
// replacement, find a block and assign it. An early `return {}` destroys the record, so whatever
// was swapped by then is undone; a failure on the next side also restores the previous neighbour's
// cleanup.
boost::shared_ptr<ScheduleAssignHelper::ScheduleAutoRollback> ScheduleAssignHelper::ScheduleAutoRollback::genBackup(
    const SwitchDur::NeighborSchedule& neighbours, Operation* op, Resource::DurationLogic logic,
    bool noSwitchIfSameProduct) {
  boost::shared_ptr<ScheduleAutoRollback> record = TBQ_SharedNew<ScheduleAutoRollback>();

  Schedule* const prevPiece = neighbours.prev.piece;
  if (Schedule* old = prevPiece && !givenByInput(*prevPiece) ? prevPiece : nullptr) {
    const SwitchDur::NeighborSchedule::InnerType& side = neighbours.prev;
    const auto dur =
        ScheduleAssignStrategy::calDurWithLogic(side.firstDur, old, logic, noSwitchIfSameProduct, op);
    Candidates candidates = candidatesOf(old);
    const boost::shared_ptr<ScheduleAssignHelper> oldHelper = genHelper(old, candidates);
    if (!oldHelper) return {};
    // The old piece has to leave the solution before the search below, or it would still occupy
    // the time its own replacement needs.
    record->backOld(oldHelper);
    const auto& oldPiece = static_cast<const WorkSchedule&>(*old);
    const boost::posix_time::ptime begin = old->beginTime();
    boost::shared_ptr<CleanupSchedule> piece = rebuilt<CleanupSchedule>(oldPiece, dur);
    // Must run before the new helper is made, because that helper is built from the extended list;
    // the old piece's helper was made before the extension.
    ScheduleAssignStrategy::appendDummyResource(op, candidates, side.firstRanges,
                                                {objweave::EnumHelper<ScheduleTypeEnum>(ScheduleTypeEnum::cleanupSchedule)});
    const Json::Value oldExtra = oldPiece.getExtra();
    // isObject is tested first because jsoncpp's isMember is valid only on an object or null
    // value. The mark depends on an unchanged duration: an old 30-minute cleanup carrying cipInfo
    // gets it when dur is 30 minutes again, but not when dur is 45.
    if (dur == old->getDur() && oldExtra.isObject() && oldExtra.isMember("cipInfo")) {
      Json::Value extra = oldExtra;
      extra["effective"] = "CIP";
      piece->resetExtra(extra);
    }
    const boost::shared_ptr<ScheduleAssignHelper> newHelper = genHelper(piece.get(), candidates);
    piece->mergeExtra(side.firstJson);
    if (!newHelper) return {};
    // The replacement keeps the old begin, so a changed duration moves its end: a cleanup from
    // 10:00 that grows from 30 to 50 minutes ends at 10:50 instead of 10:30 if no break lies in
    // between.
    ScheduleAssignHelper::TimeBlock found = newHelper->getTimeBlockByBegin(begin);
    if (found.empty()) return {};
    newHelper->setTimeBlock(std::move(found));
    if (!record->backupNew(newHelper)) return {};
    record->new_cleanup_ = piece.get();
    record->storeResources(candidates);
  }

  Schedule* const nextPiece = neighbours.next.piece;
  if (Schedule* old = nextPiece && !givenByInput(*nextPiece) ? nextPiece : nullptr) {
    const SwitchDur::NeighborSchedule::InnerType& side = neighbours.next;
    const boost::posix_time::ptime end = old->endTime();
    // The setup now follows the inserted operation, so that is the
    // neighbour its duration is judged against.
    const auto dur =
        ScheduleAssignStrategy::calDurWithLogic(side.secondDur, old, logic, noSwitchIfSameProduct, op);
    Candidates candidates = candidatesOf(old);
    const boost::shared_ptr<ScheduleAssignHelper> oldHelper = genHelper(old, candidates);
    if (!oldHelper) return {};
    record->backOld(oldHelper);
    boost::shared_ptr<SetupSchedule> piece = rebuilt<SetupSchedule>(static_cast<const WorkSchedule&>(*old), dur);
    ScheduleAssignStrategy::appendDummyResource(op, candidates, side.secondRanges,
                                                {objweave::EnumHelper<ScheduleTypeEnum>(ScheduleTypeEnum::setupSchedule)});
    const boost::shared_ptr<ScheduleAssignHelper> newHelper = genHelper(piece.get(), candidates);
    piece->resetExtra(side.secondJson);
    if (!newHelper) return {};
    // The setup is anchored at its end, the mirror image of the cleanup: one that ended at 12:00
    // and now needs 40 minutes is looked up by 12:00, so extra length goes into the time before it
    // and the work behind it need not move.
    ScheduleAssignHelper::TimeBlock found = newHelper->getTimeBlockByEnd(end);
    if (found.empty()) return {};
    newHelper->setTimeBlock(std::move(found));
    if (!record->backupNew(newHelper)) return {};
    record->new_setup_ = piece.get();
    record->storeResources(candidates);
  }
  return record;
}

// The new pieces leave first because they stand on time the old ones return to. Each old piece
// then gets its duration and block back, and is assigned last, once both are in place.
ScheduleAssignHelper::ScheduleAutoRollback::~ScheduleAutoRollback() {
  for (const auto& helper : new_helpers_) helper->clearFromSolution();
  for (const OldBackup& old : old_backups_) {
    old.helper->getSchedule()->setDynamicDur(old.dur);
    old.helper->setTimeBlock(old.block);
    old.helper->setAssigned();
  }
}

// Records what the destructor needs to undo the removal. The duration is read with getDur, so it
// is the one in force, and goes back through setDynamicDur.
void ScheduleAssignHelper::ScheduleAutoRollback::backOld(const boost::shared_ptr<ScheduleAssignHelper>& helper) {
  helper->clearFromSolution();
  const Schedule& piece = *helper->getSchedule();
  old_backups_.push_back(OldBackup{piece.getDur(), piece.getTimeBlock()->getTimeBlock(), helper});
}

// A helper is listed only after its assignment succeeded, so the rollback does not clear a piece
// that was never put in.
bool ScheduleAssignHelper::ScheduleAutoRollback::backupNew(const boost::shared_ptr<ScheduleAssignHelper>& helper) {
  if (!helper->setAssigned()) return false;
  new_helpers_.push_back(helper);
  return true;
}

// The list can include dummy resources appended for a new piece; the shared pointers held here
// keep them alive as long as the record.
void ScheduleAssignHelper::ScheduleAutoRollback::storeResources(Candidates resources) {
  resources_.insert(resources_.end(), resources.begin(), resources.end());
}

// Hands the new pieces to `schedule` as carried ones and takes them out of the solution.
// new_helpers_ is emptied so the destructor does not clear them a second time, while old_backups_
// stays, so the old pieces still return when the record is destroyed. `schedule` must not be null
// if there are new pieces.
void ScheduleAssignHelper::ScheduleAutoRollback::setCarriedSchedule(OperationSchedule* schedule) {
  for (const auto& helper : new_helpers_) {
    const boost::shared_ptr<Schedule>& piece = helper->getSchedule();
    if (piece->type() == ScheduleTypeEnum::cleanupSchedule) {
      schedule->setCarriedCleanup(piece);
    } else if (piece->type() == ScheduleTypeEnum::setupSchedule) {
      schedule->setCarriedSetup(piece);
    }
    helper->clearFromSolution();
  }
  new_helpers_.clear();
}

// Commits the swap: each new piece is set on the operation schedule it took over from the piece it
// replaced, and emptying both lists leaves the destructor nothing to undo. A piece without an
// owner is simply left assigned.
void ScheduleAssignHelper::ScheduleAutoRollback::keepInPlace() {
  for (const auto& helper : new_helpers_) {
    const boost::shared_ptr<Schedule>& piece = helper->getSchedule();
    const boost::shared_ptr<OperationSchedule> owner = piece->getOperationSchedule();
    if (owner) owner->setSchedule(piece.get());
  }
  new_helpers_.clear();
  old_backups_.clear();
}

// Gives up only the old pieces: the destructor still clears the new ones, but then puts nothing
// back.
void ScheduleAssignHelper::ScheduleAutoRollback::clear() { old_backups_.clear(); }

void ScheduleAssignHelper::ScheduleAutoRollback::dumpBackupNew() const {
  const log4cplus::Logger root = log4cplus::Logger::getRoot();
  for (const auto& helper : new_helpers_) {
    if (root.isEnabledFor(log4cplus::INFO_LOG_LEVEL)) {
      LOG4CPLUS_INFO(root, "h:" << helper->getSchedule()->dump().toStyledString());
    }
  }
}

}  // namespace aps
