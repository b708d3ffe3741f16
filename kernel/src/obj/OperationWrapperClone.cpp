// Copies of run-time operations for what-if passes. A copy's candidates are
// re-bound to copies of the resources' plans, so placing the copy never
// touches the real plan; what the copy shares with its source (record,
// parent, counters, neighbours) it only reads. Copies come from the
// operation pool because passes make and drop them by the thousand, on
// worker threads as well as on the main thread.
#include <new>

#include <boost/assert.hpp>
#include <boost/make_shared.hpp>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/OperationImpl.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/OperationWrapper.h"
#include "kernel/obj/Solution.h"

namespace aps {

boost::shared_ptr<Operation> OperationWrapper::clone(const std::map<std::string, boost::shared_ptr<Solution>>& solutions,
                                                     bool withSchedule) const {
  // The pool's deleter runs the destructor and returns the block; a failed
  // copy or a failed hand-out gives the block back before the error travels.
  const boost::shared_ptr<OperationWrapper> copy = TBQ_SharedNew<OperationWrapper>(*this);

  copy->candidates_ = boost::make_shared<CandidateLists>();
  if (!solutions.empty()) {
    for (const Candidate& candidate : record().getAllCandidateResources()) {
      BOOST_ASSERT(candidate);
      copy->candidates_->all.push_back(candidate->clone(solutions));
    }
  }

  // Own lists, so that relinking the copy leaves the source's links alone.
  if (copy->prev4routing_) copy->prev4routing_ = TBQ_SharedNew<std::vector<Operation*>>(*copy->prev4routing_);
  if (copy->next4routing_) copy->next4routing_ = TBQ_SharedNew<std::vector<Operation*>>(*copy->next4routing_);

  if (schedule_) {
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
    copy->schedule_.reset();
    copy->setOrignalSchedule(schedule_);
  }
  return copy;
}

}  // namespace aps
