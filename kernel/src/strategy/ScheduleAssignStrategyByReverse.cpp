#include "kernel/strategy/ScheduleAssignStrategyByReverse.h"

#include <algorithm>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>

#include "SwitchAttempt.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/Operation.h"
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
using boost::posix_time::time_duration;
typedef boost::shared_ptr<ScheduleAssignHelper> Helper;
typedef ScheduleAssignHelper::TimeBlock Block;

bool isSetTime(const ptime& t) { return !t.is_not_a_date_time(); }

// Setup and cleanup pieces shorter than a second are not searched: they sit
// on the edges of the process.
bool isShort(const WorkSchedule& piece) {
  const time_duration dur = piece.getDur();
  return (dur.is_negative() ? -dur : dur) < seconds(1);
}

ptime laterSetTime(const ptime& a, const ptime& b) {
  if (!isSetTime(a)) return b;
  if (!isSetTime(b)) return a;
  return a < b ? b : a;
}

// Lifts the process's earliest end while a backward search runs: the search
// would answer "none" for a latest block that ends too early, where the
// placement moves forward to the first block that keeps the bound instead.
class EarliestEndLifted {
 public:
  explicit EarliestEndLifted(WorkSchedule* process) : process_(process), kept_(process->getEarlistEndTime()) {
    process_->setEarlistEndTime(ptime(boost::posix_time::not_a_date_time));
  }
  ~EarliestEndLifted() { process_->setEarlistEndTime(kept_); }
  EarliestEndLifted(const EarliestEndLifted&) = delete;
  EarliestEndLifted& operator=(const EarliestEndLifted&) = delete;

 private:
  WorkSchedule* process_;
  ptime kept_;
};

// The backward lookup of this thread, kept apart from the forward one.
SwitchDur::Parameter& reverseLookup() {
  thread_local SwitchDur::Parameter parameter;
  return parameter;
}

}  // namespace

bool makeScheduleEffective(OperationSchedule* schedule) {
  const WorkSchedule* process = schedule->getSchedule(ScheduleTypeEnum::processSchedule);
  if (!process || !process->getTimeBlock() || process->getTimeBlock()->getTimeBlock().empty()) return false;
  const Block block = process->getTimeBlock()->getTimeBlock();
  const unsigned long count = block.time_slots_.front().blockCount;
  WorkSchedule* setup = schedule->getSchedule(ScheduleTypeEnum::setupSchedule);
  if (setup && isShort(*setup)) setup->setTimeBlock(block.getTimeBlock(block.beginTime(), block.beginTime(), count));
  WorkSchedule* cleanup = schedule->getSchedule(ScheduleTypeEnum::cleanupSchedule);
  if (cleanup && isShort(*cleanup)) cleanup->setTimeBlock(block.getTimeBlock(block.endTime(), block.endTime(), count));
  return true;
}

ScheduleAssignStrategyByReverse::~ScheduleAssignStrategyByReverse() = default;

bool ScheduleAssignStrategyByReverse::assign(OperationSchedule* schedule, CandidateResources* candidates,
                                             const ptime& end) {
  if (schedule->getSchedule(ScheduleTypeEnum::processSchedule)) {
    // Placed successors bound the latest end and begin; placed predecessors
    // (frozen work, or work an earlier step placed) bound the earliest begin
    // and end with the link type, the minimum gap and the transport time,
    // the same bounds a forward placement keeps.
    schedule->updateBackwardProperties();
    schedule->updateForwardProperties();
  }
  const Resource& main = *candidates->mainResource->resource();
  if (main.dynamicSetupandCleanupDurationLogic == Resource::Static || !main.switchDur) {
    return assignByStatic(schedule, candidates, end, boost::none);
  }
  return assignByDynamic(schedule, candidates, end);
}

bool ScheduleAssignStrategyByReverse::assignByStatic(OperationSchedule* schedule, CandidateResources* candidates,
                                                     const ptime& end, const boost::optional<ptime>& limit) {
  const std::vector<boost::shared_ptr<CandidateResource>> all = candidates->getAllResources();
  WorkSchedule* process = schedule->getSchedule(ScheduleTypeEnum::processSchedule);

  std::vector<Helper> pieces;
  pieces.reserve(3);
  std::size_t processAt = 3;
  for (ScheduleTypeEnum::Type type :
       {ScheduleTypeEnum::cleanupSchedule, ScheduleTypeEnum::processSchedule, ScheduleTypeEnum::setupSchedule}) {
    WorkSchedule* piece = schedule->getSchedule(type);
    if (!piece || (type != ScheduleTypeEnum::processSchedule && isShort(*piece))) continue;
    if (Helper helper = ScheduleAssignHelper::genHelper(piece, all)) {
      if (type == ScheduleTypeEnum::processSchedule) processAt = pieces.size();
      pieces.push_back(std::move(helper));
    }
  }
  // Without a searched process there is no time to hang the short pieces on.
  if (processAt == 3) return false;

  // The process begins no earlier than its root operation's earliest start
  // and the bound its placed predecessors put on it, and ends no earlier
  // than theirs.
  const Operation* op = schedule->getOperation();
  const boost::shared_ptr<Operation> parent = op->getParentOperationPtr();
  const ptime rootStart =
      laterSetTime(parent ? parent->getEarliestStart() : op->getEarliestStart(), process->getEarlistBeginTime());
  const ptime endBound = process->getEarlistEndTime();
  if (isSetTime(rootStart) && isSetTime(process->getLatestBeginTime()) && rootStart > process->getLatestBeginTime()) {
    process->setLatestBeginTime(rootStart);
  }

  const std::size_t last = pieces.size() - 1;
  ptime cursor = end;
  std::size_t i = 0;
  while (i <= last) {
    ScheduleAssignHelper& piece = *pieces[i];
    Block found;
    if (i == processAt) {
      const EarliestEndLifted lifted(process);
      found = piece.getPrevAvailableTimeBlockByEnd(cursor);
    } else {
      found = piece.getPrevAvailableTimeBlockByEnd(cursor);
    }
    if (found.empty()) return false;
    if (limit && found.endTime() < *limit) return false;
    const bool beginsEarly = isSetTime(rootStart) && found.beginTime() < rootStart;
    const bool endsEarly = isSetTime(endBound) && found.endTime() < endBound;
    if (i == processAt && (beginsEarly || endsEarly)) {
      const Block fromStart = piece.getNextAvailableTimeBlock(isSetTime(rootStart) ? rootStart : endBound);
      if (fromStart.empty() || fromStart.endTime() == process->getLatestEndTime()) return false;
      process->setLatestEndTime(fromStart.endTime());
      continue;
    }
    const ptime foundBegin = found.beginTime();
    const ptime foundEnd = found.endTime();
    piece.setTimeBlock(std::move(found));
    if (foundEnd == cursor || i == 0) {
      cursor = foundBegin;
      ++i;
      continue;
    }

    // A gap before the later piece: pull the later pieces down to this one,
    // or restart the whole chain earlier.
    if (limit && foundBegin < *limit) return false;
    const ptime restart = pieces[0]->getSchedule()->endTime() - placement::restartStep(cursor - foundEnd);
    ptime anchor = foundEnd;
    bool pulled = true;
    for (std::size_t j = i; j-- > 0;) {
      Block moved = pieces[j]->getTimeBlockByBegin(anchor);
      if (moved.empty()) {
        pulled = false;
        break;
      }
      anchor = moved.endTime();
      pieces[j]->setTimeBlock(std::move(moved));
    }
    if (!pulled) {
      cursor = restart;
      i = 0;
      continue;
    }
    cursor = foundBegin;
    ++i;
  }
  return makeScheduleEffective(schedule);
}

bool ScheduleAssignStrategyByReverse::assignByDynamic(OperationSchedule* schedule, CandidateResources* candidates,
                                                      const ptime& end) {
  const boost::shared_ptr<CandidateResource> mainCandidate = candidates->mainResource;
  const Resource& main = *mainCandidate->resource();
  const Resource::DurationLogic logic = main.dynamicSetupandCleanupDurationLogic;
  const SwitchDur& switches = *main.switchDur;
  const bool sameProductFree = switches.noSwitchIfSameProduct;

  const std::vector<boost::shared_ptr<CandidateResource>> all = candidates->getAllResources();
  WorkSchedule* processPiece = schedule->getSchedule(ScheduleTypeEnum::processSchedule);
  const Helper process = processPiece ? ScheduleAssignHelper::genHelper(processPiece, all) : Helper();
  if (!process) return assignByStatic(schedule, candidates, end, boost::none);
  WorkSchedule* cleanupPiece = schedule->getSchedule(ScheduleTypeEnum::cleanupSchedule);
  WorkSchedule* setupPiece = schedule->getSchedule(ScheduleTypeEnum::setupSchedule);
  const bool withCleanup = cleanupPiece && ScheduleAssignHelper::genHelper(cleanupPiece, all);
  const bool withSetup = setupPiece && ScheduleAssignHelper::genHelper(setupPiece, all);

  SwitchDur::Parameter& lookup = reverseLookup();
  lookup.solution = mainCandidate->getSolution().get();
  lookup.schedule = schedule;

  ptime cursor = end;
  for (;;) {
    Block found;
    {
      // Only a neighbour to switch from is sought here; the static
      // placement keeps the bounds.
      const EarliestEndLifted lifted(processPiece);
      found = process->getPrevAvailableTimeBlock(cursor);
    }
    if (found.empty()) return false;
    // The neighbours are those of the whole process block: everything that
    // begins before its end stands before it, so a zero-length cleanup on
    // the edge where the block begins belongs to the previous neighbour.
    lookup.end = found.endTime();
    lookup.begin = found.beginTime();
    const SwitchDur::NeighborSchedule neighbours = switches.getDurInfo(lookup);

    const auto rollback =
        ScheduleAssignHelper::ScheduleAutoRollback::genBackup(neighbours, schedule->getOperation(), logic,
                                                              sameProductFree);
    if (rollback) {
      Schedule* prevPiece = rollback->getNewCleanup();
      Schedule* nextPiece = rollback->getNewSetup();
      const ptime start = nextPiece ? std::min(end, nextPiece->beginTime()) : found.endTime();
      // The placement stays after the previous neighbour whose changeover
      // it was sized for, whether or not that neighbour has a cleanup.
      boost::optional<ptime> limit;
      if (prevPiece) {
        limit = prevPiece->endTime();
      } else if (neighbours.prev.neighbour) {
        limit = neighbours.prev.neighbour->endTime();
      }
      placement::SwitchAttempt attempt(*schedule, *candidates, neighbours, logic, sameProductFree, withSetup,
                                       withCleanup, prevPiece != nullptr, nextPiece != nullptr);
      if (assignByStatic(schedule, candidates, start, limit)) {
        rollback->setCarriedSchedule(schedule);
        attempt.keep();
        return true;
      }
    }
    if (!neighbours.prev.neighbour) return false;
    cursor = neighbours.prev.neighbour->beginTime();
  }
}

}  // namespace aps
