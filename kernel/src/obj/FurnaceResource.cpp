#include "kernel/obj/FurnaceResource.h"

#include "kernel/obj/Solution.h"
#include "kernel/schedulesContainer/BatchLimitRule.h"
#include "kernel/schedulesContainer/SchedulesContainer.h"
#include "kernel/schedulesContainer/SchedulesContainerFactory.h"

namespace aps {

FurnaceResource::FurnaceResource(bool dummy) : Resource(dummy) {}

FurnaceResource::~FurnaceResource() = default;

void FurnaceResource::setBind(objweave::Binder* binder, bool decoding) {
  Resource::setBind(binder, decoding);
  // The timeline of this kind reads its own keys from the same record.
  fixed_->setBind(binder, decoding);
}

void FurnaceResource::addRule(boost::shared_ptr<BatchLimitRule> rule) {
  // A resource built in code has no fixed timeline until it is bound; the
  // rule must not be lost for it.
  if (!fixed_) fixed_ = kernel::SchedulesContainerFactory::create(this);
  fixed_->addRule(rule);
  // The plan in use was cloned from the fixed timeline when the resource was
  // loaded; without the rule it would still form the batches the rule refuses.
  const boost::shared_ptr<Solution>& inUse = getCurentSolution();
  if (inUse && inUse->getSchedulesContainer()) inUse->getSchedulesContainer()->addRule(rule);
}

}  // namespace aps
