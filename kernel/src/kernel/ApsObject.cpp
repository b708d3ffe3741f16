#include "kernel/kernel/ApsObject.h"

namespace aps {

// Out of line so the type information has one home, the kernel library, and
// casts to this base work for objects made in plug-ins.
ApsObject::~ApsObject() = default;

void ApsObject::init(ApsContext*) {}

}  // namespace aps
