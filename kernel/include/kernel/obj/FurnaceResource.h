#pragma once

#include "kernel/obj/Resource.h"

namespace aps {

// A batch resource (a furnace): schedules that run together form a batch
// under the batch limit rules of its timeline, which reads its own keys from
// the resource record.
class FurnaceResource : public Resource {
 public:
  explicit FurnaceResource(bool dummy);
  ~FurnaceResource() override;

  int getType() const override { return 3; }
  void setBind(objweave::Binder* binder, bool decoding);
};

}  // namespace aps
