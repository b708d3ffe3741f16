#include "kernel/schedulesContainer/SchedulesContainerFactory.h"

#include "kernel/obj/Resource.h"
#include "kernel/schedulesContainer/SchedulesContainerForBatch.h"
#include "kernel/schedulesContainer/SchedulesContainerForMultiple.h"
#include "kernel/schedulesContainer/SchedulesContainerWithoutLimits.h"

namespace kernel {

namespace {
// Resource kind codes.
constexpr int kMultipleResource = 2;
constexpr int kFurnaceResource = 3;
}  // namespace

std::unique_ptr<SchedulesContainer> SchedulesContainerFactory::create(const aps::Resource* resource) {
  switch (resource->getType()) {
    case kMultipleResource:
      return std::unique_ptr<SchedulesContainer>(new SchedulesContainerForMultiple(resource));
    case kFurnaceResource:
      return std::unique_ptr<SchedulesContainer>(new SchedulesContainerForBatch(resource));
    default:
      return std::unique_ptr<SchedulesContainer>(new SchedulesContainerWithoutLimits(resource));
  }
}

}  // namespace kernel
