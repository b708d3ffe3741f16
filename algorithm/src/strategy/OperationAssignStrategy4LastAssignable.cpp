/*
 * Chooses the time from which the search for a slot starts, using the window in the parameter and
 * what the main resource's plan already holds. A schedule without a main candidate or a plan is
 * refused before any search. The two time helpers are not used by assign; they combine the
 * available times with the current plan and the fixed schedules.
 */
#include "algorithm/strategy/OperationAssignStrategy4LastAssignable.h"

#include <algorithm>

#include <boost/assert.hpp>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Solution.h"
#include "kernel/schedulesContainer/SchedulesContainer.h"
#include "kernel/strategy/OperationAssignParameter.h"

namespace algorithm {

using boost::posix_time::ptime;

OperationAssignStrategy4LastAssignable::OperationAssignStrategy4LastAssignable(
    boost::shared_ptr<aps::DirectionEnum::Type> direction) {
  init(std::move(direction));
}

bool OperationAssignStrategy4LastAssignable::assign(aps::OperationAssignParameter& parameter) const {
  auto* schedule = dynamic_cast<aps::OperationSchedule*>(parameter.schedule);
  if (!schedule) return false;
  const aps::OperationSchedule::Candidate main = schedule->mainResource();
  const aps::Solution* plan = main ? main->getSolution().get() : nullptr;
  if (!plan) return false;

  ptime reference;
  if (isForward()) {
    reference = parameter.beginTime;
    const boost::optional<ptime> lastUnlocked = plan->getBackScheduleBegin();
    // Only moves the start later: with a window from 08:00, a returned begin of 10:00 gives 10:00,
    // while 07:00 leaves 08:00.
    if (lastUnlocked && *lastUnlocked > reference) reference = *lastUnlocked;
  } else {
    reference = parameter.endTime;
    const boost::optional<ptime> first = plan->getSchedulesBegin();
    // Only moves the reference earlier: an end of 18:00 and a plan beginning at 12:00 give 12:00,
    // while the limit passed to search stays 18:00.
    if (first && *first < reference) reference = *first;
  }
  return search(schedule, parameter.candidateResources.get(), reference, parameter.endTime);
}

// The floor is the begin of the available times, not their end, so a resource with nothing placed
// yields that begin.
ptime OperationAssignStrategy4LastAssignable::getLastAssignTime(aps::Resource& resource) const {
  BOOST_ASSERT(!resource.availableTimes.empty());
  ptime last = resource.availableTimes.beginTime();
  if (const auto& plan = resource.getCurentSolution()) {
    if (const boost::optional<ptime> end = plan->getSchedulesEnd()) last = std::max(last, *end);
  }
  if (const kernel::SchedulesContainer* fixed = resource.getFixedSchedulesContainer()) {
    if (!fixed->getSchedules().empty()) last = std::max(last, fixed->getSchedules().back()->endTime());
  }
  return last;
}

ptime OperationAssignStrategy4LastAssignable::getFirstAssignTime(aps::Resource& resource) const {
  BOOST_ASSERT(!resource.availableTimes.empty());
  ptime first = resource.availableTimes.beginTime();
  if (const auto& plan = resource.getCurentSolution()) {
    if (const boost::optional<ptime> begin = plan->getSchedulesBegin()) first = std::min(first, *begin);
  }
  if (const kernel::SchedulesContainer* fixed = resource.getFixedSchedulesContainer()) {
    if (!fixed->getSchedules().empty()) first = std::min(first, fixed->getSchedules().front()->beginTime());
  }
  return first;
}

}  // namespace algorithm
