/*
 * Passes the dummy flag on to Resource, adding nothing else.
 */
#include "kernel/obj/SingleResource.h"

namespace aps {

SingleResource::SingleResource(bool dummy) : Resource(dummy) {}

SingleResource::~SingleResource() = default;

}  // namespace aps
