#pragma once

#include <boost/shared_ptr.hpp>

#include "kernel/obj/Resource.h"

namespace aps {

class BatchLimitRule;

// A batch resource (a furnace): schedules that run together form a batch
// under the batch limit rules of its timeline, which reads its own keys from
// the resource record.
class FurnaceResource : public Resource {
 public:
  // Not dummy by default, so a class register can create the kind by name.
  explicit FurnaceResource(bool dummy = false);
  ~FurnaceResource() override;

  int getType() const override { return FURNACE; }
  void setBind(objweave::Binder* binder, bool decoding);
  // Hands the rule to the fixed timeline, whose clones every later plan
  // starts from, and to the timeline of the plan in use; the resource keeps
  // no copy.
  void addRule(boost::shared_ptr<BatchLimitRule> rule);
};

}  // namespace aps
