/*
 * The default preparation before scheduling: the operation and its candidate resources pass
 * through unchanged, as a result with a single entry.
 */
#include "kernel/strategy/PreProcessForSchedule.h"

#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/Operation.h"

namespace aps {

PreProcessForSchedule::Result::Result(boost::shared_ptr<Operation> operation,
                                      boost::shared_ptr<CandidateResources> candidateResources) {
  entries.push_back(Data{std::move(operation), std::move(candidateResources)});
}

PreProcessForSchedule::PreProcessForSchedule() = default;
PreProcessForSchedule::~PreProcessForSchedule() = default;

void PreProcessForSchedule::setBind(objweave::Binder*, bool) {}

void PreProcessForSchedule::init(const ApsContext*) {}

// The operation must be non-null and already owned by a shared pointer, or shared_from_this cannot
// hand out another owner.
PreProcessForSchedule::Result PreProcessForSchedule::process(const Parameter& parameter) const {
  return Result(parameter.operation->shared_from_this(), parameter.candidateResources);
}

}  // namespace aps
