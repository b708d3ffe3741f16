#pragma once

#include "kernel/obj/Resource.h"

namespace aps {

// A resource with parallel capacity (several units working at once, such as
// a multi-head machine). Its timeline reads its own keys from the resource
// record, so binding hands the same record on to it.
class MultipleResource : public Resource {
 public:
  // Not dummy by default, so a class register can create the kind by name.
  explicit MultipleResource(bool dummy = false);
  ~MultipleResource() override;

  int getType() const override { return MULTIPLE; }
  void setBind(objweave::Binder* binder, bool decoding);
};

}  // namespace aps
