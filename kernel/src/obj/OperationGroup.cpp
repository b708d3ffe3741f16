/*
 * Lets several operations that run together be placed as one. The constructor takes the record,
 * candidates and plan unit from the first member and narrows the time window to suit the members.
 * Once the group has a schedule, assign copies its setup, process and cleanup times to a schedule
 * for each member. Retrieving and making a split effective are passed on to the members.
 */
#include "kernel/obj/OperationGroup.h"

#include <algorithm>
#include <string>

#include <boost/assert.hpp>
#include <boost/make_shared.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/CleanupSchedule.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/SetupSchedule.h"
#include "kernel/obj/TimeBlock4FixedDur.h"
#include "kernel/obj/WorkSchedule.h"

namespace aps {

namespace {

// The piece must exist and have a time block, since assign reads the group's blocks without
// further checks.
WorkSchedule* pieceOf(const OperationSchedule& schedule, ScheduleTypeEnum::Type type) {
  WorkSchedule* piece = schedule.getSchedule(type);
  BOOST_ASSERT(piece && piece->getTimeBlock());
  return piece;
}

// The duration is taken from the block handed in, not from the source piece, so the target's
// duration and block agree.
void copyPiece(WorkSchedule& to, const Schedule::Block& block, const WorkSchedule& from) {
  to.setTimeBlock(block);
  to.setDynamicDur(block.getTotalDur());
  to.setExtra(from.getExtra());
}

}  // namespace

OperationGroup::OperationGroup(const std::list<OperationWithCandidateResources>& members,
                               const boost::posix_time::time_duration& processDur)
    : members_(members), process_dur_(processDur) {
  BOOST_ASSERT(!members_.empty());
  const Operation* first = members_.front().operation.get();
  // The group shares the first member's record instead of making its own, so that member must be
  // an OperationWrapper.
  const auto* firstWrapper = dynamic_cast<const OperationWrapper*>(first);
  BOOST_ASSERT(firstWrapper);
  impl_ = sharedRecordOf(*firstWrapper);
  setCandidates(first->getAllCandidateResources());
  type_ = SUB_OPERATION;
  plan_unit_ = first->getPlanUnit();

  std::string text = "当前可开启多包装工序如下:";
  for (const OperationWithCandidateResources& member : members_) {
    BOOST_ASSERT(member.operation);
    // The window is the overlap of the members' windows: 08:00 to 17:00 and 09:00 to 16:00 leave
    // 09:00 to 16:00.
    earliest_start_ = std::max(earliest_start_, member.operation->getEarliestStart());
    latest_end_ = std::min(latest_end_, member.operation->getLatestEnd());
    text += member.operation->getCode() + ",";
  }
  LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), text);
}

OperationGroup::~OperationGroup() = default;

boost::shared_ptr<boost::posix_time::time_duration> OperationGroup::getProcessDur() const {
  // This is the duration given to the constructor, not a sum over the members. Each call returns a
  // new object, so changing it does not touch the group.
  return boost::make_shared<boost::posix_time::time_duration>(process_dur_);
}

void OperationGroup::assign(OperationSchedule* groupSchedule) {
  BOOST_ASSERT(groupSchedule);
  // The group's schedule must hold all three pieces with their time blocks before this call; they
  // are only read here.
  const WorkSchedule* setup = pieceOf(*groupSchedule, ScheduleTypeEnum::setupSchedule);
  const WorkSchedule* process = pieceOf(*groupSchedule, ScheduleTypeEnum::processSchedule);
  const WorkSchedule* cleanup = pieceOf(*groupSchedule, ScheduleTypeEnum::cleanupSchedule);

  // Each member runs one pack of the machine, so each slot it holds counts
  // one unit whatever the group took.
  Schedule::Block processBlock = process->getTimeBlock()->getTimeBlock();
  // The block is a copy, so the group's own slots keep their counts.
  for (auto& slot : processBlock.time_slots_) slot.blockCount = 1;

  std::string text = "多包装机包括以下工序:";
  for (const OperationWithCandidateResources& member : members_) {
    text += member.operation->getCode() + ",";
    // A member keeps its own candidate resources and takes only the times and extras from the
    // group.
    auto schedule = TBQ_SharedNew<OperationSchedule>(member.operation.get(), member.candidateResources);
    schedule->init();
    copyPiece(*pieceOf(*schedule, ScheduleTypeEnum::setupSchedule), setup->getTimeBlock()->getTimeBlock(), *setup);
    copyPiece(*pieceOf(*schedule, ScheduleTypeEnum::processSchedule), processBlock, *process);
    copyPiece(*pieceOf(*schedule, ScheduleTypeEnum::cleanupSchedule), cleanup->getTimeBlock()->getTimeBlock(),
              *cleanup);
    // Marked as assigned only after all three pieces have their blocks.
    schedule->setAssigned();
  }
  LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), text);
}

// The members are retrieved with true whatever flag the caller passes.
void OperationGroup::retrieve(bool) {
  for (const OperationWithCandidateResources& member : members_) member.operation->retrieve(true);
}

// Unlike in retrieve, the caller's flag reaches each member unchanged.
void OperationGroup::makeTheSplitEffective(bool relink) {
  for (const OperationWithCandidateResources& member : members_) member.operation->makeTheSplitEffective(relink);
}

}  // namespace aps
