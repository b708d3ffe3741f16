#include "module/plan/FrozenWork.h"

#include <boost/shared_ptr.hpp>

#include "kernel/kernel/ApsContext.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Schedule.h"

namespace algorithm {

std::set<const aps::Operation*> frozenOperations(const aps::ApsContext& context) {
  std::set<const aps::Operation*> frozen;
  for (const boost::shared_ptr<aps::Resource>& resource : context.resources) {
    if (!resource) continue;
    for (const boost::shared_ptr<aps::Schedule>& schedule : resource->getFixedSchedules()) {
      if (schedule && schedule->getOperation()) frozen.insert(schedule->getOperation());
    }
  }
  return frozen;
}

}  // namespace algorithm
