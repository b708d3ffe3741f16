/*
 * Finds the changeovers that surround a candidate at one point of its resource's plan and adds
 * their durations up. The lookup first settles which tables to ask, then the time to probe, and
 * passes both on in a record reused per thread. An early exit gives no answer, which the sum turns
 * into zero.
 */
#include "strategy/scheduleCompare/ChangeoverLookup.h"

#include <boost/shared_ptr.hpp>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Solution.h"

namespace algorithm {

boost::optional<aps::SwitchDur::NeighborSchedule> changeoversAround(const aps::OperationSchedule& candidate,
                                                                    const aps::SwitchDur& fallback) {
  if (!candidate.getCandidateResources() || !candidate.mainResource()) return boost::none;
  const aps::CandidateResource& main = *candidate.mainResource();
  const aps::Solution* plan = main.getSolution().get();
  if (!plan || !plan->getResource() || !plan->getSchedulesContainer()) return boost::none;

  const boost::shared_ptr<aps::Resource>& resource = main.resource();
  if (!resource) return boost::none;
  // The resource's own tables are used only when its logic is not Static and it has tables; both
  // conditions must hold.
  const aps::SwitchDur& tables =
      resource->dynamicSetupandCleanupDurationLogic != aps::Resource::Static && resource->switchDur
          ? *resource->switchDur
          : fallback;

  boost::posix_time::ptime at;
  // A placeholder is probed where the plan ends, any other candidate at its own end.
  if (candidate.isPlaceholder()) {
    const boost::optional<boost::posix_time::ptime> end = plan->getSchedulesEnd();
    if (!end) return boost::none;
    at = *end;
  } else {
    at = candidate.endTime();
  }

  // Filled afresh on every call; only its storage is kept per thread.
  static thread_local aps::SwitchDur::Parameter lookup;
  lookup.solution = plan;
  lookup.schedule = const_cast<aps::OperationSchedule*>(&candidate);
  // Begin and end are equal because the probe is a point in time, not a span. The record keeps its
  // pointers after the call, so it must not be read before the next fill.
  lookup.end = at;
  lookup.begin = at;
  return tables.getDurInfo(lookup);
}

boost::posix_time::time_duration totalChangeover(const boost::optional<aps::SwitchDur::NeighborSchedule>& around) {
  if (!around) return boost::posix_time::time_duration(0, 0, 0);
  return around->prev.firstDur + around->prev.secondDur + around->next.firstDur + around->next.secondDur;
}

}  // namespace algorithm
