#include "kernel/schedulesContainer/SchedulesContainerFactory.h"

#include "kernel/schedulesContainer/SchedulesContainerWithoutLimits.h"

namespace kernel {

std::unique_ptr<SchedulesContainer> SchedulesContainerFactory::create(const aps::Resource* resource) {
  // The parallel-capacity and batch timelines are not built yet; until they
  // are, every kind gets the single-capacity one.
  return std::unique_ptr<SchedulesContainer>(new SchedulesContainerWithoutLimits(resource));
}

}  // namespace kernel
