#include "kernel/obj/FurnaceResource.h"

#include "kernel/schedulesContainer/SchedulesContainer.h"

namespace aps {

FurnaceResource::FurnaceResource(bool dummy) : Resource(dummy) {}

FurnaceResource::~FurnaceResource() = default;

void FurnaceResource::setBind(objweave::Binder* binder, bool decoding) {
  Resource::setBind(binder, decoding);
  // The timeline of this kind reads its own keys from the same record.
  fixed_->setBind(binder, decoding);
}

}  // namespace aps
