/*
 * Collects the specs that batch rules judge when schedules are to share one batch.
 * makeBatchLimitParameter() gathers them from the work orders and from the candidate record for
 * the resource in question, grouped under the text that specKeyText() builds. Specs and schedules
 * are held as plain pointers, so the parameter must not outlive them.
 */
#include "kernel/schedulesContainer/BatchLimitRule.h"

#include <boost/shared_ptr.hpp>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/Spec.h"
#include "kernel/obj/WorkOrder.h"
#include "objweave/Binder.h"

namespace aps {

BatchLimitRule::~BatchLimitRule() = default;

void BatchLimitRule::setBind(objweave::Binder* binder, bool decoding) { specKey.setBind(binder, decoding); }

// Key and name are joined with nothing between: key "ab" and name "c" give "abc". A lookup in the
// grouped specs has to use this same form.
std::string specKeyText(const SpecKey& spec) { return spec.key + spec.name; }

namespace {

// The candidate specs of the first candidate of the schedule's combination
// (main first, then tools) that stands on `resource`.
const std::vector<Spec*>* candidateSpecsOn(const Resource* resource, const Schedule& schedule) {
  const boost::shared_ptr<OperationSchedule> placement = schedule.getOperationSchedule();
  if (!placement || !placement->getCandidateResources()) return nullptr;
  for (const auto& candidate : placement->getCandidateResources()->getAllResources()) {
    // Candidates are matched by the address of the resource, not by its id.
    if (!candidate || candidate->resource().get() != resource) continue;
    const boost::shared_ptr<CandidateResourceImpl>& record = candidate->getImpl();
    // The first match settles it: when it has no record the answer is none, and later candidates
    // are not tried. The result points into the record and does not own it.
    return record ? &record->specs : nullptr;
  }
  return nullptr;
}

}  // namespace

BatchLimitRule::Parameter makeBatchLimitParameter(const Resource* resource,
                                                  const std::vector<const Schedule*>& schedules,
                                                  const BatchLimitRule::Block* block) {
  BatchLimitRule::Parameter parameter;
  parameter.scheduleSpecs.reserve(schedules.size());
  for (const Schedule* schedule : schedules) {
    BatchLimitRule::Parameter::ScheduleSpecs own;
    own.schedule = schedule;
    const Operation* operation = schedule->getOperation();
    const boost::shared_ptr<WorkOrder> order = operation ? operation->getWorkOrder() : boost::shared_ptr<WorkOrder>();
    if (order) {
      for (Spec* spec : order->spec) {
        const std::string text = specKeyText(*spec);
        // Order specs go into both maps: the common one pools them over the schedules, the other
        // keeps them per schedule. Two schedules whose orders each have a spec "k" leave two
        // entries under "k" in the common map.
        parameter.specs[text].push_back(spec);
        own.specs[text].push_back(spec);
      }
    }
    // Candidate specs count for their own schedule alone and stay out of the common map.
    if (const std::vector<Spec*>* specs = candidateSpecsOn(resource, *schedule)) {
      for (Spec* spec : *specs) own.specs[specKeyText(*spec)].push_back(spec);
    }
    // Added even when no specs were found, so entry i belongs to schedule i.
    parameter.scheduleSpecs.push_back(std::move(own));
  }
  parameter.timeBlock = block;
  return parameter;
}

}  // namespace aps
