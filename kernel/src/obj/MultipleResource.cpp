#include "kernel/obj/MultipleResource.h"

#include "kernel/schedulesContainer/SchedulesContainer.h"

namespace aps {

MultipleResource::MultipleResource(bool dummy) : Resource(dummy) {}

MultipleResource::~MultipleResource() = default;

void MultipleResource::setBind(objweave::Binder* binder, bool decoding) {
  Resource::setBind(binder, decoding);
  // The timeline of this kind reads its own keys from the same record.
  fixed_->setBind(binder, decoding);
}

}  // namespace aps
