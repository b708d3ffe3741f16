// The batch rules that the Quexal pre-split gives to furnace resources.
#include <utility>

#include "algorithm/strategy/preProcess/PreSplitForQuexal.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/WorkOrder.h"

namespace algorithm {

namespace {

// The placement a piece of the batch belongs to (kept alive by `owner`);
// null when it has none.
const aps::OperationSchedule* quexalPlacementOf(const aps::Schedule* schedule,
                                               boost::shared_ptr<aps::OperationSchedule>& owner) {
  if (!schedule) return nullptr;
  if (const auto* own = dynamic_cast<const aps::OperationSchedule*>(schedule)) return own;
  owner = schedule->getOperationSchedule();
  return owner.get();
}

// Some schedule of the batch stands on a secondary resource of `entry` with
// the specs that resource asks of its work order.
bool quexalEntryHit(const PreSplitForQuexal::MatchingResource& entry,
                    const aps::BatchLimitRule::Parameter& parameter) {
  for (const aps::BatchLimitRule::Parameter::ScheduleSpecs& member : parameter.scheduleSpecs) {
    boost::shared_ptr<aps::OperationSchedule> owner;
    const aps::OperationSchedule* placement = quexalPlacementOf(member.schedule, owner);
    if (!placement || !placement->getCandidateResources()) continue;
    const aps::Operation* operation = placement->getOperation();
    const aps::WorkOrder* workOrder =
        operation && operation->getPlanUnit() ? operation->getWorkOrder().get() : nullptr;
    for (const boost::shared_ptr<aps::CandidateResource>& tool : placement->toolResources()) {
      const boost::shared_ptr<aps::Resource> resource = tool ? tool->resource() : boost::shared_ptr<aps::Resource>();
      if (!resource) continue;
      const auto found = entry.details.find(resource->resourceId);
      if (found != entry.details.end() && hasAllSpec(found->second->specs, workOrder)) return true;
    }
  }
  return false;
}

}  // namespace

PreSplitForQuexal::MatchingResourceRule::MatchingResourceRule(std::vector<Entry> entries)
    : entries_(std::move(entries)) {}

bool PreSplitForQuexal::MatchingResourceRule::validate(const Parameter& parameter) const {
  for (const Entry& entry : entries_) {
    if (entry && !quexalEntryHit(*entry, parameter)) return true;
  }
  return entries_.empty();
}

void PreSplitForQuexal::MatchingResourceRule::setBind(objweave::Binder*, bool) {}

bool DefaultMatchingResourceRule::validate(const Parameter&) const { return false; }

void DefaultMatchingResourceRule::setBind(objweave::Binder*, bool) {}

}  // namespace algorithm
