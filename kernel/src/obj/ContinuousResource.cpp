/*
 * Hands the dummy flag to Resource and adds nothing more.
 */
#include "kernel/obj/ContinuousResource.h"

namespace aps {

ContinuousResource::ContinuousResource(bool dummy) : Resource(dummy) {}

ContinuousResource::~ContinuousResource() = default;

}  // namespace aps
