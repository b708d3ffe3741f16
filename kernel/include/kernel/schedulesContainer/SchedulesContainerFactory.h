#pragma once

#include <memory>

namespace aps {
class Resource;
}

namespace kernel {

class SchedulesContainer;

// Picks the timeline kind a resource needs from its kind code, so that
// resources and plans never name a timeline class: parallel-capacity
// resources (2) and batch resources (3) get timelines of their own, every
// other kind the single-capacity one. It never fails: an unknown code gets
// the single-capacity timeline.
class SchedulesContainerFactory {
 public:
  static std::unique_ptr<SchedulesContainer> create(const aps::Resource* resource);
};

}  // namespace kernel
