#pragma once

#include "kernel/obj/Resource.h"

namespace aps {

// A machine or line that works on one schedule at a time: the common kind,
// whose timeline admits no overlap beyond what its calendar's units allow.
class SingleResource : public Resource {
 public:
  // Not dummy by default, so a class register can create the kind by name.
  explicit SingleResource(bool dummy = false);
  ~SingleResource() override;

  int getType() const override { return SINGLE; }
  void setBind(objweave::Binder* binder, bool decoding) { Resource::setBind(binder, decoding); }
};

}  // namespace aps
