// Copies of run-time operations for what-if passes. A copy's candidates are
// re-bound to copies of the resources' plans, so placing the copy never
// touches the real plan; what the copy shares with its source (record,
// parent, counters, neighbours) it only reads. Copies come from the
// operation pool because passes make and drop them by the thousand, on
// worker threads as well as on the main thread. A copy takes from its
// source only what it keeps (CopyForClone): copying the candidate lists and
// the placement only to replace them cost two changes of a count of the
// source's each, on a line the other threads copying the same source change
// too. Cost: O(candidates + routing links) for one copy.
#include <new>

#include <boost/assert.hpp>
#include <boost/make_shared.hpp>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/OperationImpl.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/OperationWrapper.h"
#include "kernel/obj/ScheduleTypeEnum.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/WorkSchedule.h"

namespace aps {

namespace {

// Whether the pieces that give `schedule` its begin and its end stand in
// time. A schedule made for an attempt that found no time (or whose time
// was not searched yet) has no begin or end to remember.
bool cloneStandsInTime(const OperationSchedule& schedule) {
  const WorkSchedule* first = nullptr;
  const WorkSchedule* last = nullptr;
  for (const ScheduleTypeEnum::Type type :
       {ScheduleTypeEnum::setupSchedule, ScheduleTypeEnum::processSchedule, ScheduleTypeEnum::cleanupSchedule}) {
    if (const WorkSchedule* piece = schedule.getSchedule(type)) {
      if (!first) first = piece;
      last = piece;
    }
  }
  return first && first->hasTimes() && last->hasTimes();
}

}  // namespace

OperationWrapper::OperationWrapper(const OperationWrapper& source, CopyForClone)
    : Operation(source),
      type_(source.type_),
      status_(source.status_),
      the_way_to_get_time_block_(source.the_way_to_get_time_block_),
      is_original_(source.is_original_),
      output_status_(source.output_status_),
      pre_or_next_unscheduled_(source.pre_or_next_unscheduled_),
      round_earliest_begin_(source.round_earliest_begin_),
      index_(source.index_),
      assigned_index_(source.assigned_index_),
      quantity_(source.quantity_),
      id_(source.id_),
      impl_(source.impl_),
      plan_unit_(source.plan_unit_),
      parent_operation_(source.parent_operation_),
      parent_id_(source.parent_id_),
      // Own lists, so that relinking the copy leaves the source's links alone.
      prev4routing_(source.prev4routing_ ? TBQ_SharedNew<std::vector<Operation*>>(*source.prev4routing_) : Neighbours()),
      next4routing_(source.next4routing_ ? TBQ_SharedNew<std::vector<Operation*>>(*source.next4routing_) : Neighbours()),
      candidates_(boost::make_shared<CandidateLists>()),
      splitted_operations_(source.splitted_operations_),
      earliest_start_(source.earliest_start_),
      latest_end_(source.latest_end_),
      failed_reason_(source.failed_reason_),
      failed_reason_index_(source.failed_reason_index_),
      counters_(source.counters_),
      seldom_(source.seldom_),
      routing_placeholders_(source.routing_placeholders_) {}

boost::shared_ptr<Operation> OperationWrapper::clone(const std::map<std::string, boost::shared_ptr<Solution>>& solutions,
                                                     bool withSchedule) const {
  // The pool's deleter runs the destructor and returns the block; a failed
  // copy or a failed hand-out gives the block back before the error travels.
  const boost::shared_ptr<OperationWrapper> copy = TBQ_SharedNew<OperationWrapper>(*this, CopyForClone());

  if (!solutions.empty()) {
    for (const Candidate& candidate : record().getAllCandidateResources()) {
      BOOST_ASSERT(candidate);
      copy->candidates_->all.push_back(candidate->clone(solutions));
    }
  }

  if (schedule_ && cloneStandsInTime(*schedule_)) {
    const boost::shared_ptr<LastScheduleInfo> info = boost::make_shared<LastScheduleInfo>();
    info->processStart = schedule_->beginTime();
    info->processEnd = schedule_->endTime();
    const Candidate main = schedule_->mainResource();
    BOOST_ASSERT(main);
    info->resourceIds.insert(main->getImpl() ? main->getImpl()->resourceId : main->getKeyStr());
    copy->setLastScheduledInfo(info);
  }

  copy->refresh();

  if (withSchedule && schedule_) {
    copy->schedule_ = schedule_->clonePtr();
    copy->orignal_schedule_ = orignal_schedule_;
  } else {
    copy->setOrignalSchedule(schedule_);
  }
  return copy;
}

}  // namespace aps
