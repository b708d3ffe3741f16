/*
 * Chooses the timeline implementation from the resource's type and hands its ownership to the
 * caller. The resource is dereferenced at once and must not be null.
 */
#include "kernel/schedulesContainer/SchedulesContainerFactory.h"

#include "kernel/obj/Resource.h"
#include "kernel/schedulesContainer/SchedulesContainerForBatch.h"
#include "kernel/schedulesContainer/SchedulesContainerForMultiple.h"
#include "kernel/schedulesContainer/SchedulesContainerWithoutLimits.h"

namespace kernel {

std::unique_ptr<SchedulesContainer> SchedulesContainerFactory::create(const aps::Resource* resource) {
  switch (resource->getType()) {
    case aps::Resource::MULTIPLE:
      return std::unique_ptr<SchedulesContainer>(new SchedulesContainerForMultiple(resource));
    case aps::Resource::FURNACE:
      return std::unique_ptr<SchedulesContainer>(new SchedulesContainerForBatch(resource));
    // Types without a case of their own get the container without limits, including any added
    // later.
    default:
      return std::unique_ptr<SchedulesContainer>(new SchedulesContainerWithoutLimits(resource));
  }
}

}  // namespace kernel
