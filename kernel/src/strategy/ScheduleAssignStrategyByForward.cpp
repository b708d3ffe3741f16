/*
 * Places the setup, process and cleanup pieces of an operation forward in time as one chain. If
 * the main resource sizes changeovers by neighbours, a probe for the process finds the neighbours,
 * the pieces are sized for them, and the chain is placed between them. A failed attempt is undone
 * and the search goes on behind the next neighbour. Otherwise the chain is placed directly with
 * the durations it has.
 */
#include "kernel/strategy/ScheduleAssignStrategyByForward.h"

#include <algorithm>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "SwitchAttempt.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/SwitchDur.h"
#include "kernel/obj/TimeBlock4FixedDur.h"
#include "kernel/obj/WorkSchedule.h"
#include "kernel/strategy/ScheduleAssignHelper.h"
#include "kernel/strategy/ScheduleAutoRollback.h"

namespace aps {

namespace {

using boost::posix_time::ptime;
using boost::posix_time::seconds;
typedef boost::shared_ptr<ScheduleAssignHelper> Helper;
typedef ScheduleAssignHelper::TimeBlock Block;

// An empty helper means there is nothing to place for this type, and callers leave the piece out.
Helper helperFor(OperationSchedule& schedule, ScheduleTypeEnum::Type type,
                 const std::vector<boost::shared_ptr<CandidateResource>>& all) {
  WorkSchedule* piece = schedule.getSchedule(type);
  return piece ? ScheduleAssignHelper::genHelper(piece, all) : Helper();
}

// The neighbour lookup of this thread: placements on worker threads each
// keep their own instead of allocating one per call.
SwitchDur::Parameter& forwardLookup() {
  // The values of the last call stay in it, so a caller must set each field it relies on before a
  // lookup.
  thread_local SwitchDur::Parameter parameter;
  return parameter;
}

// Where the process of a neighbour begins or ends; a neighbour without a
// process piece counts by its own span.
ptime processBegin(const OperationSchedule& neighbour) {
  const WorkSchedule* process = neighbour.getSchedule(ScheduleTypeEnum::processSchedule);
  return process ? process->beginTime() : neighbour.beginTime();
}

ptime processEnd(const OperationSchedule& neighbour) {
  const WorkSchedule* process = neighbour.getSchedule(ScheduleTypeEnum::processSchedule);
  return process ? process->endTime() : neighbour.endTime();
}

// A cleanup piece shorter than a second.
bool shortCleanup(const ScheduleAssignHelper& piece) {
  const Schedule& schedule = *piece.getSchedule();
  if (schedule.type() != ScheduleTypeEnum::cleanupSchedule) return false;
  const boost::posix_time::time_duration dur = schedule.getDur();
  // The sign is dropped first, so half a second either way is short, while exactly one second is
  // not.
  return (dur.is_negative() ? -dur : dur) < seconds(1);
}

}  // namespace

ScheduleAssignStrategyByForward::~ScheduleAssignStrategyByForward() = default;

bool ScheduleAssignStrategyByForward::assign(OperationSchedule* schedule, CandidateResources* candidates,
                                             const ptime& begin) {
  // The routing bounds live on the process piece; a placement without one
  // has none to refresh.
  if (schedule->getSchedule(ScheduleTypeEnum::processSchedule)) schedule->updateForwardProperties();
  const Resource& main = *candidates->mainResource->resource();
  // Both parts are needed: the dynamic path dereferences switchDur without a further check.
  if (main.dynamicSetupandCleanupDurationLogic == Resource::Static || !main.switchDur) {
    return assignByStatic(schedule, candidates, begin, boost::none);
  }
  return assignByDynamic(schedule, candidates, begin);
}

// The chain must end by the limit; none means no bound. A false answer can leave pieces on blocks
// already set here, so a caller that tries again has to undo them, as placeBeside does through its
// attempt object.
bool ScheduleAssignStrategyByForward::assignByStatic(OperationSchedule* schedule, CandidateResources* candidates,
                                                     const ptime& begin, const boost::optional<ptime>& limit) {
  const std::vector<boost::shared_ptr<CandidateResource>> all = candidates->getAllResources();
  const ptime earliestEnd = schedule->getEarliestEnd(begin);

  std::vector<Helper> pieces;
  pieces.reserve(3);
  // This is the order in time. Absent pieces drop out, so the last one may be the process itself.
  for (ScheduleTypeEnum::Type type :
       {ScheduleTypeEnum::setupSchedule, ScheduleTypeEnum::processSchedule, ScheduleTypeEnum::cleanupSchedule}) {
    if (Helper helper = helperFor(*schedule, type, all)) pieces.push_back(std::move(helper));
  }
  // With nothing to place, only the start is held against the limit.
  if (pieces.empty()) return !limit || begin <= *limit;

  const std::size_t last = pieces.size() - 1;
  ptime cursor = begin;
  std::size_t i = 0;
  while (i <= last) {
    // A cursor exactly on the limit passes, which leaves room for a piece without length.
    if (limit && *limit < cursor) return false;
    ScheduleAssignHelper& piece = *pieces[i];
    Block found = piece.getNextAvailableTimeBlockByBegin(cursor);
    if (i > 0 && i == last && (found.empty() || found.beginTime() != cursor) && shortCleanup(piece)) {
      // A cleanup shorter than a second is a marker on the process's end:
      // where no free instant follows (the end of a shift, frozen work), it
      // sits on that end without length, as a backward placement puts it.
      const Block& process = pieces[i - 1]->getSchedule()->getTimeBlock()->getTimeBlock();
      // The cursor stays on the end of the previous piece, and the final limit check uses that
      // time.
      piece.setTimeBlock(process.getTimeBlock(cursor, cursor, process.time_slots_.front().blockCount));
      ++i;
      continue;
    }
    if (found.empty()) return false;
    // Only the last piece carries the earliest end. Say a two-hour piece is found at 08:00 to
    // 10:00 and the bound is 11:00: the backward search can give 09:00 to 11:00. If it ends short
    // of 11:00 instead, the forward search starts one second after that block's begin, so the same
    // block cannot come back.
    if (i == last && found.endTime() < earliestEnd) {
      found = piece.getPrevAvailableTimeBlockByEnd(earliestEnd);
      if (found.empty()) return false;
      if (found.endTime() != earliestEnd) {
        found = piece.getNextAvailableTimeBlockByBegin(found.beginTime() + seconds(1));
        if (found.empty()) return false;
      }
    }
    const ptime foundBegin = found.beginTime();
    const ptime foundEnd = found.endTime();
    piece.setTimeBlock(std::move(found));
    // The first piece may start later than asked, since nothing before it has to follow.
    if (foundBegin == cursor || i == 0) {
      cursor = foundEnd;
      ++i;
      continue;
    }

    // A gap after the previous piece: pull the earlier pieces up to this
    // one, or restart the whole chain later.
    if (limit && *limit < foundEnd) return false;
    // Counted from where the first piece stands now, not from the requested begin. A restart gets
    // ahead only by this step.
    const ptime restart = pieces[0]->getSchedule()->beginTime() + placement::restartStep(foundBegin - cursor);
    ptime anchor = foundBegin;
    bool pulled = true;
    // Runs from the nearest piece back to the first. With setup at 08:00 to 09:00 and the process
    // found at 10:00 to 12:00, setup is asked to end at 10:00 and moves to 09:00 to 10:00, which
    // closes the gap.
    for (std::size_t j = i; j-- > 0;) {
      Block moved = pieces[j]->getTimeBlockByEnd(anchor);
      if (moved.empty()) {
        pulled = false;
        break;
      }
      anchor = moved.beginTime();
      pieces[j]->setTimeBlock(std::move(moved));
    }
    if (!pulled) {
      // Some pieces may already have moved; going back to the first one searches and sets them all
      // again.
      cursor = restart;
      i = 0;
      continue;
    }
    // The piece just found did not move, so the chain goes on from its end.
    cursor = foundEnd;
    ++i;
  }
  // The end of a last piece that followed without a gap has not been compared with the limit
  // before.
  return !limit || cursor <= *limit;
}

// Makes the same choice as assign, but also answers false when there is no main resource.
bool ScheduleAssignStrategyByForward::sizesByNeighbours(const CandidateResources& candidates) {
  if (!candidates.mainResource || !candidates.mainResource->resource()) return false;
  const Resource& main = *candidates.mainResource->resource();
  return main.dynamicSetupandCleanupDurationLogic != Resource::Static && main.switchDur;
}

// Needs a main resource with a switchDur, which sizesByNeighbours can tell beforehand. All four
// lookup fields are filled anew, so nothing from an earlier call on this thread leaks in.
SwitchDur::NeighborSchedule ScheduleAssignStrategyByForward::neighboursOf(OperationSchedule& schedule,
                                                                          const CandidateResources& candidates,
                                                                          const ptime& begin, const ptime& end) {
  SwitchDur::Parameter& lookup = forwardLookup();
  lookup.solution = candidates.mainResource->getSolution().get();
  lookup.schedule = &schedule;
  lookup.end = end;
  lookup.begin = begin;
  return candidates.mainResource->resource()->switchDur->getDurInfo(lookup);
}

// Runs place at most once, with the pieces sized for these neighbours. On true the changes are
// kept; on false the caller may try other neighbours.
bool ScheduleAssignStrategyByForward::placeBeside(OperationSchedule& schedule, CandidateResources& candidates,
                                                  const SwitchDur::NeighborSchedule& neighbours,
                                                  const std::function<bool()>& place) {
  const Resource& main = *candidates.mainResource->resource();
  const Resource::DurationLogic logic = main.dynamicSetupandCleanupDurationLogic;
  const bool sameProductFree = main.switchDur->noSwitchIfSameProduct;
  const std::vector<boost::shared_ptr<CandidateResource>> all = candidates.getAllResources();
  const bool withCleanup = static_cast<bool>(helperFor(schedule, ScheduleTypeEnum::cleanupSchedule, all));
  const bool withSetup = static_cast<bool>(helperFor(schedule, ScheduleTypeEnum::setupSchedule, all));

  const auto rollback =
      ScheduleAssignHelper::ScheduleAutoRollback::genBackup(neighbours, schedule.getOperation(), logic, sameProductFree);
  // Without a record the position is given up before anything is sized or placed.
  if (!rollback) return false;
  // Declared after the record, so that on a false answer the attempt's own
  // changes are undone first and the rebuilt neighbour pieces go after.
  placement::SwitchAttempt attempt(schedule, candidates, neighbours, logic, sameProductFree, withSetup, withCleanup,
                                   rollback->getNewCleanup() != nullptr, rollback->getNewSetup() != nullptr);
  if (!place()) return false;
  rollback->setCarriedSchedule(&schedule);
  attempt.keep();
  return true;
}

bool ScheduleAssignStrategyByForward::assignByDynamic(OperationSchedule* schedule, CandidateResources* candidates,
                                                      const ptime& begin) {
  const std::vector<boost::shared_ptr<CandidateResource>> all = candidates->getAllResources();
  const Helper process = helperFor(*schedule, ScheduleTypeEnum::processSchedule, all);
  // The neighbours are found from a process block, so without a process piece only the static
  // chain is left.
  if (!process) return assignByStatic(schedule, candidates, begin, boost::none);

  ptime cursor = begin;
  for (;;) {
    // This block is only a probe for the neighbours and is not set on the piece; the static
    // placement searches again with the new durations.
    const Block found = process->getNextAvailableTimeBlock(cursor);
    if (found.empty()) return false;
    const SwitchDur::NeighborSchedule neighbours =
        neighboursOf(*schedule, *candidates, found.beginTime(), found.endTime());
    const bool placed = placeBeside(*schedule, *candidates, neighbours, [&] {
      // With begin at 08:00 and a previous process ending at 09:00 the chain starts at 09:00; had
      // it ended at 07:00, the chain would start at 08:00.
      const ptime start =
          neighbours.prev.neighbour ? std::max(begin, processEnd(*neighbours.prev.neighbour)) : found.beginTime();
      boost::optional<ptime> limit;
      // The whole chain, cleanup included, has to end before the next process begins.
      if (neighbours.next.neighbour) limit = processBegin(*neighbours.next.neighbour);
      return assignByStatic(schedule, candidates, start, limit);
    });
    if (placed) return true;
    // Everything the attempt changed is undone by now, before the next
    // attempt searches.
    if (!neighbours.next.neighbour) return false;
    // Goes past the neighbour's whole span, so the next probe looks behind it.
    cursor = neighbours.next.neighbour->endTime();
  }
}

}  // namespace aps
