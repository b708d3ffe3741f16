#include "algorithm/strategy/DirectedAssignStrategy.h"

#include <boost/assert.hpp>
#include <boost/make_shared.hpp>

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
                                    const boost::posix_time::ptime& time) const {
  BOOST_ASSERT(search_);
  const bool forward = isForward();
  if (forward == searchForward_) return search_->assign(schedule, candidates, time);
  // The direction changed without a new init: the searches are stateless,
  // so a local one of the right kind serves this call.
  if (forward) {
    aps::ScheduleAssignStrategyByForward byForward;
    return byForward.assign(schedule, candidates, time);
  }
  aps::ScheduleAssignStrategyByReverse byReverse;
  return byReverse.assign(schedule, candidates, time);
}

}  // namespace algorithm
