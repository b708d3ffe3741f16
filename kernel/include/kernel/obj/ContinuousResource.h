#pragma once

#include "kernel/obj/Resource.h"

namespace aps {

// A line that produces in continuous runs separated by switches. It is
// planned on a single-capacity timeline; the run cycles its record carries
// are read by the strategies that form the runs.
class ContinuousResource : public Resource {
 public:
  // Not dummy by default, so a class register can create the kind by name.
  explicit ContinuousResource(bool dummy = false);
  ~ContinuousResource() override;

  int getType() const override { return CONTINUOUS; }
};

}  // namespace aps
