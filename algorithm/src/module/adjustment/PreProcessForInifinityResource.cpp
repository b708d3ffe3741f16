/*
 * Switches every resource of the context to infinite when the module runs; it takes no settings
 * from the configuration.
 */
#include "algorithm/module/PreProcessForInifinityResource.h"

#include "kernel/obj/Resource.h"

namespace algorithm {

void PreProcessForInifinityResource::setBind(objweave::Binder*, bool) {}

void PreProcessForInifinityResource::processSpec(aps::ApsContext* context) {
  for (const boost::shared_ptr<aps::Resource>& resource : context->resources) resource->setIsInfinity(true);
}

}  // namespace algorithm
