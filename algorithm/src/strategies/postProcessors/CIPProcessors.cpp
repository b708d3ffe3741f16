/*
 * Decides piece by piece whether a cleaning is due, either because a run has reached
 * continuousDur_ or because count_ operations have followed each other with the same product
 * specs. Pieces must be passed to process in plan order, since state_ carries the run start or the
 * counter from one to the next. process returns 1 when setCIP succeeds, 2 when nothing is due, 3
 * when the previous piece's cleanup was replaced, and 0 when a run or count ends without a new
 * cleaning. With apply false, no piece is resized and no cleaning is placed.
 */
#include "algorithm/strategies/postProcessors/CIPProcessors.h"

#include <set>

#include "algorithm/QuexalKeys.h"
#include "algorithm/strategies/postProcessors/CleanupPlacement.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/CleanupSchedule.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/Spec.h"
#include "kernel/obj/SwitchDur.h"
#include "kernel/obj/TimeBlock4FixedDur.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/obj/WorkSchedule.h"
#include "kernel/strategy/ScheduleAssignHelper.h"
#include "objweave/TimeConverters.h"

namespace algorithm {

namespace {

using boost::posix_time::ptime;
using boost::posix_time::time_duration;
typedef aps::Schedule::Block CipBlock;

// The part of `block` before `end`.
CipBlock cipCutAt(const CipBlock& block, const ptime& end) {
  // The slots must be in time order, as the first one that starts at or after the end stops the
  // loop. Slots 8-10 and 11-13 cut at 12 give 8-10 and 11-12; the clipped copy leaves the original
  // block alone.
  CipBlock kept;
  for (const utility::TimeSlotWithEfficiency& slot : block.time_slots_) {
    if (slot.begin_time_ >= end) break;
    if (slot.end_time_ <= end) {
      kept.time_slots_.push_back(slot);
    } else {
      utility::TimeSlotWithEfficiency clipped = slot;
      clipped.end_time_ = end;
      kept.time_slots_.push_back(clipped);
    }
  }
  return kept;
}

// Gives the piece's process `block`, its durations the block's working
// length, and scales the piece's quantity by the working seconds kept.
void cipResizeProcess(aps::Operation& piece, aps::WorkSchedule& process, const CipBlock& block) {
  // The old length has to be read before setTimeBlock replaces the block.
  const long before = process.getTimeBlock()->getTimeBlock().getTotalDur().total_seconds();
  const long after = block.getTotalDur().total_seconds();
  // Cutting 3600 working seconds to 1800 turns a quantity of 100 into 50, and a stretched block
  // raises it the same way. A process of zero length keeps its quantity, as there is no ratio to
  // apply.
  if (before > 0) piece.setQuantity(after * piece.getQuantity() / before);
  process.setTimeBlock(block);
  process.setStaticDur(block.getTotalDur());
  process.setDynamicDur(block.getTotalDur());
}

// Whether the piece's process may be cut back to `kept` (mayCutProcess):
// a cut that breaks the piece's routing bounds or leaves a sliver is not
// made, and the run keeps its stretch.
bool cipMayCut(aps::OperationSchedule& schedule, aps::WorkSchedule& process, const aps::Operation& piece,
               const CipBlock& kept) {
  const long before = process.getTimeBlock()->getTimeBlock().getTotalDur().total_seconds();
  // Without a former length no new quantity can be worked out, so the cut is allowed without
  // asking mayCutProcess.
  if (before <= 0) return true;
  const double quantity = piece.getQuantity();
  return mayCutProcess(schedule, process, kept, quantity, kept.getTotalDur().total_seconds() * quantity / before);
}

aps::Operation* cipPreviousOnPlan(const aps::OperationSchedule& schedule) {
  const aps::OperationSchedule::Candidate& main = schedule.mainResource();
  // A result other than null also tells the caller that the main resource and its solution exist;
  // moveCleanupInFront relies on that.
  if (!main || !main->getSolution() || main->getSolution()->getAllSchedules().empty()) return nullptr;
  return main->getSolution()->getAllSchedules().back()->getOperation();
}

std::string cipIdentity(const aps::Operation& operation) {
  // Pieces split from one parent share its id, so they count as the same operation.
  const boost::shared_ptr<aps::Operation> parent = operation.getParentOperationPtr();
  return parent ? parent->getId() : operation.getId();
}

}  // namespace

// ---- by duration ----------------------------------------------------------

CIPProcessForDur::CIPProcessForDur(boost::shared_ptr<aps::Schedule> cleanupTemplate, Json::Value changeType,
                                   time_duration toleranceDur, time_duration continuousDur)
    : CIPProcessor(std::move(cleanupTemplate), std::move(changeType)),
      toleranceDur_(toleranceDur),
      continuousDur_(continuousDur) {}

void CIPProcessForDur::reset() { state_.runStart.reset(); }

bool CIPProcessForDur::needResetCip(const Parameter& parameter) {
  if (!state_.runStart) return false;
  const boost::shared_ptr<aps::OperationSchedule>& schedule = parameter.splitted.getSchedule();
  const aps::WorkSchedule* process = schedule ? schedule->getSchedule(aps::ScheduleTypeEnum::processSchedule) : nullptr;
  // Strictly later: a piece that begins exactly at the end of the run does not ask for a reset.
  return process && process->beginTime() > *state_.runStart + continuousDur_;
}

int CIPProcessForDur::placeCleaning(aps::OperationSchedule& schedule) {
  // The run start is cleared here only if setCIP fails; otherwise this method leaves it as it is.
  if (setCIP(&schedule)) return 1;
  state_.runStart.reset();
  return 0;
}

int CIPProcessForDur::process(const Parameter& parameter, const bool& apply) {
  aps::Operation& piece = parameter.splitted;
  const boost::shared_ptr<aps::OperationSchedule> schedule = piece.getSchedule();
  aps::WorkSchedule* process = schedule ? schedule->getSchedule(aps::ScheduleTypeEnum::processSchedule) : nullptr;
  // A piece without process time has no run to measure.
  if (!process || !process->getTimeBlock() || process->getTimeBlock()->getTimeBlock().empty()) return 2;
  const CipBlock whole = process->getTimeBlock()->getTimeBlock();

  // The first piece with process time opens the run; later pieces are measured from the same start
  // until it is cleared.
  if (!state_.runStart) state_.runStart = process->beginTime();
  // Example for the branches below: a start at 08:00, 10 hours of run and 1 hour of tolerance give
  // a run end of 18:00. A process ending at 19:30 is cut to 18:00, a piece ending at 17:30 is
  // stretched to 18:00, one ending at 18:40 is cut as within tolerance, and one ending at 16:30
  // returns 2.
  const ptime runEnd = *state_.runStart + continuousDur_;
  const time_duration tolerance = toleranceDur_;
  const ptime processEnd = whole.endTime();

  if (apply && processEnd >= runEnd + tolerance && processEnd >= runEnd) {
    const CipBlock kept = cipCutAt(whole, runEnd);
    // Nothing of the process lies before the run end, so the cleaning belongs in front of this
    // piece. If the previous piece's cleanup cannot be replaced, placeCleaning is tried on this
    // piece instead.
    if (kept.getTotalDur().total_seconds() == 0) {
      if (runEnd < processEnd) {
        if (moveCleanupInFront(parameter)) return 3;
        return placeCleaning(*schedule);
      }
      state_.runStart.reset();
      return 0;
    }
    // A refused cut leaves the piece at full length, but the cleaning is still placed.
    if (cipMayCut(*schedule, *process, piece, kept)) cipResizeProcess(piece, *process, kept);
    return placeCleaning(*schedule);
  }
  const ptime placementEnd = lastPieceEnd(*schedule);
  // This test uses the end of the whole placement, not of the process, so work behind the process
  // counts towards the run end.
  if (apply && runEnd - tolerance < placementEnd && placementEnd <= runEnd) {
    const aps::OperationSchedule::Candidate& main = schedule->mainResource();
    if (main && main->getSolution()) {
      // The new block is taken from the free time of the main resource. If none is found, the
      // piece keeps its length and the cleaning follows anyway.
      const CipBlock stretched = main->getSolution()->getFreeTime().getTimeBlock(whole.beginTime(), runEnd, 1);
      if (!stretched.empty()) cipResizeProcess(piece, *process, stretched);
    }
    return placeCleaning(*schedule);
  }
  const bool endsInTolerance = runEnd <= processEnd && processEnd <= runEnd + tolerance;
  // Both equalities can hold only with a tolerance of zero, when the placement stops exactly at
  // the run end.
  const bool endsAtRunEnd = placementEnd == runEnd - tolerance && placementEnd == runEnd;
  if (!endsInTolerance && !endsAtRunEnd) return 2;
  // Replaying an existing plan only ends the run: the plan stays as it is.
  if (!apply) {
    state_.runStart.reset();
    return 0;
  }
  if (endsInTolerance && cipMayCut(*schedule, *process, piece, cipCutAt(whole, runEnd))) {
    cipResizeProcess(piece, *process, cipCutAt(whole, runEnd));
    aps::Operation& parent = parameter.operation;
    // Once the parent has practically nothing left to split, its quantity is brought in line with
    // the pieces, because the cut has just made one of them smaller. While more is left, the
    // parent keeps its quantity.
    if (&parent != &piece && !parent.getSplittedOperations().empty() && parent.getLeftQuantity() <= 0.001) {
      double sum = 0.0;
      for (const boost::shared_ptr<aps::Operation>& part : parent.getSplittedOperations()) sum += part->getQuantity();
      parent.setQuantity(sum);
    }
  }
  return placeCleaning(*schedule);
}

std::vector<boost::shared_ptr<aps::CandidateResource>> CIPProcessForDur::getCandidateResources(
    aps::Schedule* schedule) {
  std::vector<boost::shared_ptr<aps::CandidateResource>> candidates;
  const boost::shared_ptr<aps::OperationSchedule> owner = schedule ? schedule->getOperationSchedule() : nullptr;
  if (!owner || !owner->getCandidateResources()) return candidates;
  std::set<const aps::Resource*> seen;
  for (const boost::shared_ptr<aps::CandidateResource>& candidate : owner->getCandidateResources()->getAllResources()) {
    // A resource that appears twice among the candidates is taken once, so that the cleanup is not
    // removed or placed on it twice.
    if (candidate && seen.insert(candidate->resource().get()).second) candidates.push_back(candidate);
  }
  return candidates;
}

bool CIPProcessForDur::moveCleanupInFront(const Parameter& parameter) {
  // The run is closed before any check, so it stays closed even when this returns false and the
  // caller falls back to placeCleaning.
  state_.runStart.reset();
  const boost::shared_ptr<aps::OperationSchedule> schedule = parameter.splitted.getSchedule();
  aps::Operation* previous = cipPreviousOnPlan(*schedule);
  if (!previous || !previous->getSchedule()) return false;
  const boost::shared_ptr<aps::OperationSchedule> previousSchedule = previous->getSchedule();
  auto* cleanup =
      dynamic_cast<aps::CleanupSchedule*>(previousSchedule->getSchedule(aps::ScheduleTypeEnum::cleanupSchedule));
  const aps::WorkSchedule* previousProcess = previousSchedule->getSchedule(aps::ScheduleTypeEnum::processSchedule);
  // There must be a cleanup with time of its own to replace, and a process whose end gives the new
  // cleanup its start.
  if (!cleanup || !occupiesTime(cleanup) || !occupiesTime(previousProcess)) return false;
  // The cleanup of frozen work stays where the input or a report put it.
  for (const boost::shared_ptr<aps::CandidateResource>& candidate : getCandidateResources(cleanup)) {
    if (candidate && candidate->resource() && candidate->resource()->holdsFrozen(*cleanup)) return false;
  }

  const aps::OperationSchedule::Candidate& main = schedule->mainResource();
  time_duration switchOver(0, 0, 0);
  if (const boost::shared_ptr<aps::SwitchDur>& table = main->resource()->switchDur) {
    aps::SwitchDur::Parameter asked;
    asked.solution = main->getSolution().get();
    asked.schedule = schedule.get();
    asked.begin = schedule->beginTime();
    asked.end = schedule->endTime();
    const aps::SwitchDur::NeighborSchedule found = table->getDurInfo(asked);
    // The two durations found towards the previous neighbour are added up as the switch-over this
    // piece needs anyway.
    switchOver = found.prev.firstDur + found.prev.secondDur;
  }
  const time_duration dur = template_->getStaticDur();
  // A cleaning of 30 minutes against a switch-over of 30 minutes or more changes nothing; it has
  // to be longer to be moved in front.
  if (dur <= switchOver) return false;

  const std::vector<boost::shared_ptr<aps::CandidateResource>> candidates = getCandidateResources(cleanup);
  // The block and both durations are saved before the removal, since the way back below needs all
  // three.
  const CipBlock former = cleanup->getTimeBlock()->getTimeBlock();
  const time_duration formerStatic = cleanup->getStaticDur();
  const time_duration formerDynamic = cleanup->getTimeBlock()->getDur();
  for (const boost::shared_ptr<aps::CandidateResource>& candidate : candidates) {
    if (candidate->getSolution() && candidate->resource()->takes(aps::ScheduleTypeEnum::cleanupSchedule)) {
      // The old cleanup leaves the solutions before the helper looks for time; otherwise it would
      // itself occupy the place where the longer one has to start.
      candidate->getSolution()->removeSchedule(cleanup, true);
    }
  }
  cleanup->setStaticDur(dur);
  cleanup->setDynamicDur(dur);
  const boost::shared_ptr<aps::ScheduleAssignHelper> helper = aps::ScheduleAssignHelper::genHelper(cleanup, candidates);
  // The search starts at the end of the previous process, so the new cleanup takes over the place
  // directly behind it.
  const CipBlock block = helper ? helper->getTimeBlockByBegin(previousProcess->endTime()) : CipBlock();
  if (block.empty()) {
    // No room: the former cleanup goes back as it was.
    cleanup->setStaticDur(formerStatic);
    cleanup->setDynamicDur(formerDynamic);
    cleanup->setTimeBlock(former);
    if (helper) helper->setAssigned();
    return false;
  }
  cleanup->setTimeBlock(block);
  cleanup->setDynamicDur(block.getTotalDur());
  // The former notes go first, so the cleanup carries the descriptor of this processor and the new
  // duration, not those of the rule that placed it.
  cleanup->clearExtra();
  Json::Value info = descriptor_;
  info[Quexal::CIP_KEY::DUR_FOR_CIP] = objweave::BoostTimeDurationConverter().toString(dur);
  cleanup->setExtra(Quexal::CIP_KEY::CIP, info);
  // No null check is needed here: a block that is not empty can only have come from a helper.
  helper->setAssigned();
  return true;
}

// ---- by count -------------------------------------------------------------

CIPProcessForCounter::CIPProcessForCounter(unsigned long count, boost::shared_ptr<aps::Schedule> cleanupTemplate,
                                           Json::Value changeType)
    : CIPProcessor(std::move(cleanupTemplate), std::move(changeType)), count_(count) {
  // The mark goes into the descriptor so that process can later recognise a cleanup placed by
  // count.
  descriptor_[Quexal::CIP_KEY::FOR_TYPE] = Quexal::CIP_KEY::FOR_TYPE_COUNTER;
  for (const char* name : {"产品类型", "品牌组", "品牌", "口味", "子口味"}) {
    aps::SpecKey key;
    key.name = name;
    key.key = "PRODUCT_STOCK_POINT";
    keys_.push_back(key);
  }
}

void CIPProcessForCounter::reset() { state_.counter = 0; }

// A count never asks for a reset from outside the piece order; process itself sets it back to 1.
bool CIPProcessForCounter::needResetCip(const Parameter&) { return false; }

int CIPProcessForCounter::process(const Parameter& parameter, const bool& apply) {
  aps::Operation& piece = parameter.splitted;
  const boost::shared_ptr<aps::OperationSchedule> schedule = piece.getSchedule();
  const aps::Operation* previous = schedule ? cipPreviousOnPlan(*schedule) : nullptr;
  // The first piece on the resource starts the count at 1, as does a piece without a schedule.
  if (!previous) {
    state_.counter = 1;
  } else {
    std::string type;
    if (const boost::shared_ptr<aps::OperationSchedule>& before = previous->getSchedule()) {
      if (const aps::WorkSchedule* cleanup = before->getSchedule(aps::ScheduleTypeEnum::cleanupSchedule)) {
        const Json::Value info = cleanup->getExtra(Quexal::CIP_KEY::CIP);
        // The notes are read with type checks, since a cleanup may carry none or come from another
        // rule; type then stays empty.
        if (info.isObject() && info[Quexal::CIP_KEY::FOR_TYPE].isString()) {
          type = info[Quexal::CIP_KEY::FOR_TYPE].asString();
        }
      }
    }
    const bool sameParent = cipIdentity(piece) == cipIdentity(*previous);
    // A counted cleaning in front of a new operation begins a new count. Between two pieces of the
    // same operation it does not, and the specs are compared as usual.
    if (!sameParent && type == Quexal::CIP_KEY::FOR_TYPE_COUNTER) {
      state_.counter = 1;
    } else {
      const boost::shared_ptr<aps::WorkOrder> was = previous->getWorkOrder();
      const boost::shared_ptr<aps::WorkOrder> now = piece.getWorkOrder();
      for (const aps::SpecKey& key : keys_) {
        const aps::Spec* a = was ? was->getSpec(key.name, "") : nullptr;
        const aps::Spec* b = now ? now->getSpec(key.name, "") : nullptr;
        // A spec missing on either side counts as a change, even if both lack it. The count then
        // restarts with this piece, and no cleaning is due.
        if (!a || !b || a->value != b->value) {
          state_.counter = 1;
          return 2;
        }
      }
      // Further pieces of one operation do not raise the count. With count_ at 3 and equal specs,
      // operations A, B and C give 1, 2 and 3, so the cleaning falls due at C.
      if (!sameParent) ++state_.counter;
    }
  }
  if (count_ > state_.counter) return 2;
  // In a replay the count is kept up to date, but the due cleaning is only reported.
  if (!apply) return 0;
  return setCIP(schedule.get()) ? 1 : 0;
}

}  // namespace algorithm
