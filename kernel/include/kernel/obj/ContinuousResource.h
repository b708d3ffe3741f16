#pragma once

#include "kernel/obj/Resource.h"

namespace aps {

// A line that produces in continuous runs separated by switches. It is
// planned on a single-capacity timeline; the run cycles its record carries
// are read by the strategies that form the runs.
class ContinuousResource : public Resource {
 public:
  explicit ContinuousResource(bool dummy);
  ~ContinuousResource() override;

  int getType() const override { return 1; }
};

}  // namespace aps
