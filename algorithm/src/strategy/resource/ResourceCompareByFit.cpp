/*
 * Scores a candidate by how well it suits its operation: reuse of earlier resources, absence of a
 * tag, meeting the due date, and size of the group. The first three answer 1 or 0, and missing
 * data gives 0, so an unknown case scores like an unfavourable one.
 */
#include "algorithm/strategy/resource/ResourceCompareByFit.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>
#include <set>
#include <vector>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/CustomerOrder.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/WorkOrder.h"
#include "objweave/Binder.h"

namespace algorithm {

namespace {

// The candidate's resource id as its record states it, else its resource's.
const std::string* resourceIdOf(const aps::CandidateResource& candidate) {
  // The record is preferred even when a resource is attached. The pointer leads into one of the
  // two and must not outlive it.
  if (candidate.getImpl()) return &candidate.getImpl()->resourceId;
  const boost::shared_ptr<aps::Resource>& resource = candidate.resource();
  return resource ? &resource->resourceId : nullptr;
}

}  // namespace

double ResourceCompareByLastSchedule::getCompareValue(const CompareParameter& parameter) const {
  const aps::OperationSchedule& candidate = *parameter.schedule;
  const aps::Operation* operation = candidate.getOperation();
  if (!operation || !operation->getLastScheduledInfo() || !candidate.getCandidateResources()) return 0.0;
  const std::set<std::string>& previous = operation->getLastScheduledInfo()->resourceIds;
  // One match among all resources of the combination is enough, whether main or secondary, so
  // keeping just a tool already scores 1.
  for (const boost::shared_ptr<aps::CandidateResource>& resource :
       candidate.getCandidateResources()->getAllResources()) {
    if (!resource) continue;
    const std::string* id = resourceIdOf(*resource);
    if (id && previous.count(*id)) return 1.0;
  }
  return 0.0;
}

double ResourceCompareByTagMinimize::getCompareValue(const CompareParameter& parameter) const {
  const aps::OperationSchedule& candidate = *parameter.schedule;
  if (!candidate.getCandidateResources() || !candidate.mainResource()) return 0.0;
  const boost::shared_ptr<aps::Resource>& resource = candidate.mainResource()->resource();
  if (!resource) return 0.0;
  // A resource that carries the tag gets 0 and one without it 1, so the greater value goes to the
  // untagged resource.
  return resource->tags.count(tag) ? 0.0 : 1.0;
}

void ResourceCompareByTagMinimize::setBind(objweave::Binder* binder, bool decoding) {
  binder->bind("tag", tag, static_cast<const std::string*>(nullptr));
  aps::ResourceCompareStrategy::setBind(binder, decoding);
}

double ResourceCompareByDueDate::getCompareValue(const CompareParameter& parameter) const {
  const aps::OperationSchedule& candidate = *parameter.schedule;
  const aps::Operation* operation = candidate.getOperation();
  if (!operation) return 0.0;
  const boost::shared_ptr<aps::WorkOrder> order = operation->getWorkOrder();
  if (!order) return 0.0;
  boost::posix_time::ptime due = order->dueDate;
  const boost::shared_ptr<aps::CustomerOrder> customer = operation->getTopCustomerOrder();
  // The stricter of the two dates counts. With the work order due on day 10, the customer order on
  // day 8 and an end on day 9, the date used is day 8 and the score is 0. Ending exactly on the
  // date scores 1.
  if (customer && customer->dueDate < due) due = customer->dueDate;
  return due < candidate.endTime() ? 0.0 : 1.0;
}

double ResourceCompareByGroup::getCompareValue(const CompareParameter& parameter) const {
  const aps::Operation* operation = parameter.schedule->getOperation();
  if (!operation) return 0.0;
  return static_cast<double>(operation->getGroupMembers().size());
}

}  // namespace algorithm
