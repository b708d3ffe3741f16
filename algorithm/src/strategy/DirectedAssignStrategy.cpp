#include "algorithm/strategy/DirectedAssignStrategy.h"

#include <boost/assert.hpp>
#include <boost/make_shared.hpp>

#include "kernel/obj/OperationSchedule.h"
#include "kernel/strategy/ScheduleAssignStrategyByForward.h"
#include "kernel/strategy/ScheduleAssignStrategyByReverse.h"

namespace algorithm {

void DirectedAssignStrategy::setBind(objweave::Binder*, bool) {}

void DirectedAssignStrategy::init(boost::shared_ptr<aps::DirectionEnum::Type> direction) {
  BOOST_ASSERT(direction);
  direction_ = std::move(direction);
  searchForward_ = *direction_ == aps::DirectionEnum::Positive;
  if (searchForward_)
    search_ = boost::make_shared<aps::ScheduleAssignStrategyByForward>();
  else
    search_ = boost::make_shared<aps::ScheduleAssignStrategyByReverse>();
}

bool DirectedAssignStrategy::isForward() const {
  BOOST_ASSERT(direction_);
  return *direction_ == aps::DirectionEnum::Positive;
}

bool DirectedAssignStrategy::search(aps::OperationSchedule* schedule, aps::CandidateResources* candidates,
                                    const boost::posix_time::ptime& time,
                                    const boost::posix_time::ptime& windowEnd) const {
  BOOST_ASSERT(search_);
  const bool forward = isForward();
  bool found = false;
  if (forward == searchForward_) {
    found = search_->assign(schedule, candidates, time);
  } else if (forward) {
    // The direction changed without a new init: the searches are stateless,
    // so a local one of the right kind serves this call.
    aps::ScheduleAssignStrategyByForward byForward;
    found = byForward.assign(schedule, candidates, time);
  } else {
    aps::ScheduleAssignStrategyByReverse byReverse;
    found = byReverse.assign(schedule, candidates, time);
  }
  if (!found) return false;
  // Forwards the search finds the earliest placement, so one that ends after
  // the window's end means there is none inside it. Backwards the search
  // starts from the window's end and never passes it.
  return !forward || windowEnd.is_special() || !(schedule->endTime() > windowEnd);
}

}  // namespace algorithm
