// Which operations a move disturbs, in which order and from which time they
// are placed again, and how each run is prepared for that.
#include <algorithm>
#include <limits>
#include <set>
#include <string>

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/make_shared.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "algorithm/module/AdjustModule.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/Solution.h"
#include "kernel/schedulesContainer/SchedulesContainer.h"
#include "module/plan/AdjustmentAnchors.h"
#include "module/plan/FrozenWork.h"

namespace algorithm {

namespace {

// Turns one requested move into the ordered operations that must be placed again.
// getAdjustOperations works out the source and target side, collects the operations behind each
// side's anchor, takes out work that stays and puts the moved operations in. toBacklogs then flags
// each run for output, and resetOriginalInfo writes the process starts that carry its order to the
// solver. The adjusted set is shared between runs: an operation already in it keeps the start it
// was given earlier.
typedef AdjustModule::Operations AdjustRun;
typedef boost::shared_ptr<std::string> AdjustAnchorId;

// What Resource::getCurBeginTime answers when nothing lies before the anchor.
const boost::posix_time::ptime kNothingBeforeAdjustAnchor(boost::gregorian::date(1991, 1, 1),
                                                    boost::posix_time::time_duration(1, 1, 1));

// One end of a move: the resource, and the id of the operation after which the run starts. A null
// anchor stands for the beginning of the plan.
struct AdjustSide {
  aps::Resource* resource = nullptr;
  AdjustAnchorId anchor;
};

// Two null anchors do not count as the same, so a move without anchors on one resource is still
// planned instead of ending early.
bool sameAdjustAnchor(const AdjustAnchorId& a, const AdjustAnchorId& b) { return a && b && *a == *b; }

// The result writes the operations of a touched resource's fixed plan.
void markFixedPlan(const aps::Resource& resource) {
  const kernel::SchedulesContainer* fixed = resource.getFixedSchedulesContainer();
  if (!fixed) return;
  for (aps::Schedule* schedule : fixed->getSchedules()) {
    if (schedule && schedule->getOperation()) schedule->getOperation()->setOutputStatus(true);
  }
}

// Locked work and frozen pieces keep their place unless the move names them.
bool staysUnlessNamed(const aps::Operation& operation, const FrozenWork& frozen) {
  return operation.getStatus() == aps::Operation::StatusEnum::locked || frozen.isFrozen(operation);
}

// An anchor that stays is not placed again; it only gives the run its begin.
void prependAdjustAnchor(AdjustRun& run, const AdjustAnchorId& anchor, const adjustment_anchors::IdIndex& index,
                         const FrozenWork& frozen) {
  if (!anchor) return;
  aps::Operation* operation = index.at(*anchor)->getSchedule()->getOperation();
  // The anchor goes to the front, so this has to be called after the moved operations are
  // inserted; otherwise they would come before the operation they are meant to follow.
  if (!staysUnlessNamed(*operation, frozen)) run.insert(run.begin(), operation);
}

// Without an anchor the run begins with the context. With one it begins at the time the resource
// reports for the anchor, or, when the resource answers with the 1991 marker, at the anchor's own
// begin.
boost::posix_time::ptime adjustRunBegin(const AdjustSide& side, const aps::ApsContext& context,
                                 const adjustment_anchors::IdIndex& index) {
  if (!side.anchor) return context.beginTime();
  const boost::posix_time::ptime before = side.resource->getCurBeginTime(side.anchor);
  if (before != kNothingBeforeAdjustAnchor) return before;
  return index.at(*side.anchor)->getSchedule()->beginTime();
}

void removeMovedFromRun(AdjustRun& run, const std::vector<aps::Operation*>& moved) {
  // remove_if keeps the remaining operations in their order, which matters because that order
  // later becomes their process starts.
  run.erase(std::remove_if(run.begin(), run.end(),
                           [&moved](aps::Operation* operation) {
                             return std::find(moved.begin(), moved.end(), operation) != moved.end();
                           }),
            run.end());
}

// Locked work and frozen pieces the move does not name keep their place:
// the others are placed around them.
void dropUnnamedStaying(AdjustRun& run, const std::vector<aps::Operation*>& moved, const FrozenWork& frozen) {
  run.erase(std::remove_if(run.begin(), run.end(),
                           [&moved, &frozen](aps::Operation* operation) {
                             return staysUnlessNamed(*operation, frozen) &&
                                    std::find(moved.begin(), moved.end(), operation) == moved.end();
                           }),
            run.end());
}

// Without a source the moved operations leave from where the first of them
// stands: after the operation placed before it on its main resource.
bool completeAdjustSource(const Adjustment4Operation& move, AdjustSide& source) {
  if (move.operationIds.empty()) return false;
  aps::Operation* first = move.operationIds.front();
  const boost::shared_ptr<aps::OperationSchedule>& schedule = first->getSchedule();
  if (!schedule || schedule->getAssignedResources().empty() || !schedule->getCandidateResources()) return false;
  const boost::shared_ptr<aps::CandidateResource>& main = schedule->mainResource();
  const boost::shared_ptr<aps::Resource> resource = main ? main->resource() : boost::shared_ptr<aps::Resource>();
  if (!resource) return false;
  const std::vector<aps::Schedule*>& plan = resource->getCurentSolution()->getAllSchedules();
  const auto own = std::find_if(plan.begin(), plan.end(), [first](const aps::Schedule* piece) {
    return piece->getOperation() == first;
  });
  // Walks back from the operation's first piece, stepping before reading so that the end iterator
  // is never dereferenced. With a plan of A, a schedule without operation, and B, a move of B
  // skips the middle entry and yields A as the anchor. If nothing stands before it the result is
  // false, and the caller plans no source run.
  for (auto at = own; at != plan.begin();) {
    --at;
    const aps::Operation* before = (*at)->getOperation();
    if (!before || before->getId() == first->getId()) continue;
    source.resource = resource.get();
    source.anchor = boost::make_shared<std::string>(before->getId());
    return true;
  }
  return false;
}

// Moving between resources places parts: a whole operation hands all it has
// left to a new part, or, when nothing is left, its first part that is not
// frozen (a move that names the whole operation leaves its frozen pieces
// where they stand); null when every part is frozen.
aps::Operation* movedPartOf(aps::Operation* operation, const FrozenWork& frozen) {
  if (operation->getType() == aps::Operation::SUB_OPERATION) return operation;
  // The largest double asks for more than any operation holds, so the split takes whatever is
  // left; a null result means that nothing was.
  const boost::shared_ptr<aps::Operation> part = operation->split(std::numeric_limits<double>::max());
  if (part) {
    part->makeTheSplitEffective(true);
    // A split recomputes the tags from the status; the part is placed where
    // the move asked, frozen slots included, as the whole would have been.
    part->setBreakLimitTags(operation->getBreakLimitTags());
    return part.get();
  }
  // Nothing to split off and no pieces either: the operation itself is what moves.
  if (operation->getSplittedOperations().empty()) return operation;
  const std::vector<aps::Operation*> movable = frozen.movablePieces(*operation);
  return movable.empty() ? nullptr : movable.front();
}

}  // namespace

// Within one resource a single run covers both the old and the new position. Otherwise the source
// run closes the gap and the target run takes the moved parts, and the result lists the source run
// first. Without a target only the source run is made.
AdjustModule::Operations AdjustModule::getAdjustOperations(const Adjustment4Operation& move, aps::ApsContext* context,
                                                           std::set<aps::Operation*>& adjusted) const {
  // Only reads the plan: the source is known before anything changes, and
  // the anchors are the only ids the move looks up.
  AdjustSide source;
  bool hasSource = false;
  if (move.from) {
    source.resource = move.from->resourceId;
    source.anchor = move.from->prevOperationId;
    hasSource = true;
  } else {
    hasSource = completeAdjustSource(move, source);
  }
  AdjustSide target;
  if (move.to) {
    target.resource = move.to->resourceId;
    target.anchor = move.to->prevOperationId;
  }
  std::set<std::string> anchors;
  for (const AdjustAnchorId& anchor : {source.anchor, target.anchor}) {
    if (anchor) anchors.insert(*anchor);
  }
  const adjustment_anchors::IdIndex index = adjustment_anchors::indexOf(*context, anchors);
  // Stands before the loop below, which is the first step to write to the operations.
  adjustment_anchors::check(move, index);
  const FrozenWork frozen(*context);

  for (aps::Operation* operation : move.operationIds) {
    if (!operation->getLastScheduledInfo()) {
      operation->setLastScheduledInfo(boost::make_shared<aps::IOperation::LastScheduleInfo>());
    }
    const boost::shared_ptr<aps::IOperation::LastScheduleInfo>& last = operation->getLastScheduledInfo();
    // Resources recorded before this round are forgotten the first time; after that they add up.
    // An operation already in the adjusted set with R1 recorded that now goes to R2 keeps both.
    if (!adjusted.count(operation)) last->resourceIds.clear();
    if (move.to) last->resourceIds.insert(move.to->resourceId->resourceId);
    std::unordered_set<utility::TimeSlot::Tag> tags = operation->getBreakLimitTags();
    // The tag lets a moved operation be placed in frozen slots, since the move asked for that
    // place by name.
    tags.insert(utility::TimeSlot::frozen);
    operation->setBreakLimitTags(tags);
  }

  Operations result;
  if (hasSource && move.to && source.resource == target.resource) {
    aps::Resource& resource = *source.resource;
    // The operations already follow this anchor, so nothing is placed again; the fixed plan is
    // still marked for output.
    if (sameAdjustAnchor(source.anchor, target.anchor)) {
      markFixedPlan(resource);
      return result;
    }
    AdjustSide chosen;
    chosen.resource = &resource;
    if (source.anchor && target.anchor) {
      // True when the source anchor begins first. The earlier anchor is chosen so that the run
      // reaches over both positions: with the source at 08:00 and the target at 10:00 it starts
      // from the source. If either anchor is null, the run starts from the beginning of the plan.
      const bool later = index.at(*source.anchor)->getSchedule()->beginTime() <
                         index.at(*target.anchor)->getSchedule()->beginTime();
      chosen.anchor = later ? source.anchor : target.anchor;
    }
    Operations run = resource.getOperations(chosen.anchor, true);
    dropUnnamedStaying(run, move.operationIds, frozen);
    removeMovedFromRun(run, move.operationIds);
    const boost::posix_time::ptime begin = adjustRunBegin(chosen, *context, index);
    // Looked up only after the two removals, because erasing from the vector would invalidate the
    // position. With the run X, T, Y and target anchor T, a moved M gives X, T, M, Y. A target
    // anchor that is not in the run leaves M at the front.
    auto at = run.begin();
    if (target.anchor) {
      const auto anchor = std::find_if(run.begin(), run.end(), [&target](const aps::Operation* operation) {
        return operation->getId() == *target.anchor;
      });
      if (anchor != run.end()) at = anchor + 1;
    }
    run.insert(at, move.operationIds.begin(), move.operationIds.end());
    prependAdjustAnchor(run, chosen.anchor, index, frozen);
    LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), "开始调整，当前工序数量:" << run.size());
    markFixedPlan(resource);
    result = toBacklogs(run, begin, adjusted);
    LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), "结束调整");
    return result;
  }

  if (hasSource) {
    Operations run = source.resource->getOperations(source.anchor, false);
    dropUnnamedStaying(run, move.operationIds, frozen);
    const boost::posix_time::ptime begin = adjustRunBegin(source, *context, index);
    prependAdjustAnchor(run, source.anchor, index, frozen);
    markFixedPlan(*source.resource);
    // Comes after the anchor was put in front, so that an anchor which the move itself names is
    // taken out as well.
    removeMovedFromRun(run, move.operationIds);
    result = toBacklogs(run, begin, adjusted);
  }

  Operations moved;
  for (aps::Operation* operation : move.operationIds) {
    // An operation whose parts are all frozen gives null and is left out of the target run.
    if (aps::Operation* part = movedPartOf(operation, frozen)) moved.push_back(part);
  }

  if (move.to) {
    Operations run = target.resource->getOperations(target.anchor, true);
    dropUnnamedStaying(run, move.operationIds, frozen);
    const boost::posix_time::ptime begin = adjustRunBegin(target, *context, index);
    run.insert(run.begin(), moved.begin(), moved.end());
    prependAdjustAnchor(run, target.anchor, index, frozen);
    markFixedPlan(*target.resource);
    const Operations prepared = toBacklogs(run, begin, adjusted);
    result.insert(result.end(), prepared.begin(), prepared.end());
  }
  return result;
}

// Makes sure the record exists that later steps write to without a check, and turns planned into
// complete; other statuses, such as locked, stay. A second call changes nothing, so both
// resetOriginalInfo and assignOperations can use it.
void AdjustModule::markForReplanning(aps::Operation& operation) {
  if (!operation.getLastScheduledInfo()) {
    operation.setLastScheduledInfo(boost::make_shared<aps::IOperation::LastScheduleInfo>());
  }
  if (operation.getStatus() == aps::Operation::StatusEnum::planned) {
    operation.setStatus(aps::Operation::StatusEnum::complete);
  }
}

AdjustModule::Operations AdjustModule::toBacklogs(const Operations& run, const boost::posix_time::ptime& begin,
                                                  std::set<aps::Operation*>& adjusted) const {
  for (aps::Operation* operation : run) {
    if (operation->getType() != aps::Operation::SUB_OPERATION) {
      // Only logged: the operation stays in the run and is prepared like the others.
      LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(),
                      "adjust operation:" << operation->getId() << " must be sub operations, please check it!");
    }
    operation->setOutputStatus(true);
  }
  // Must run before the insertion below. If this run were already in the adjusted set, each
  // operation would count as placed earlier and get no new start.
  resetOriginalInfo(run, begin, adjusted);
  adjusted.insert(run.begin(), run.end());
  return run;
}

// Gives the run rising starts one hour apart, and lets operations adjusted earlier keep theirs and
// set the pace for those behind them. With a begin of 08:00 and the run A, B, C, where B was
// adjusted before with 12:00, A gets 08:00, B keeps 12:00 and C gets 13:00.
void AdjustModule::resetOriginalInfo(const Operations& run, const boost::posix_time::ptime& begin,
                                     const std::set<aps::Operation*>& adjusted) const {
  const boost::shared_ptr<boost::posix_time::ptime> earliest = boost::make_shared<boost::posix_time::ptime>(begin);
  boost::posix_time::ptime cursor = begin;
  for (aps::Operation* operation : run) {
    // Only operations that could start before the run's begin are held back to it; a later
    // original start remains the stricter limit.
    if (operation->getOriginalEarliestStart() < begin) operation->setExtraEarlistStart(earliest);
    markForReplanning(*operation);
    const boost::shared_ptr<aps::IOperation::LastScheduleInfo>& last = operation->getLastScheduledInfo();
    if (adjusted.count(operation)) {
      cursor = last->processStart;
    } else {
      last->processStart = cursor;
    }
    // The hour is mere spacing and has nothing to do with the operation's duration. A special
    // time, such as not_a_date_time from an unset record, is passed on unchanged.
    if (!cursor.is_special()) cursor += boost::posix_time::hours(1);
  }
}

}  // namespace algorithm
