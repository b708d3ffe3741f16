/*
 * Fills a register with four kernel resource classes as it is constructed, calling its own
 * regClass with no register key.
 */
#include "algorithm/registers/ResourceModules.h"

#include "kernel/obj/ContinuousResource.h"
#include "kernel/obj/FurnaceResource.h"
#include "kernel/obj/MultipleResource.h"
#include "kernel/obj/SingleResource.h"

namespace algorithm {

ResourceModules::ResourceModules() {
  regClass<aps::SingleResource>("singleResources");
  regClass<aps::ContinuousResource>("continuousResources");
  // "furnance" is the registered spelling; keep it.
  regClass<aps::FurnaceResource>("furnanceResources");
  regClass<aps::MultipleResource>("multipleResources");
}

ResourceModules::~ResourceModules() = default;

}  // namespace algorithm
