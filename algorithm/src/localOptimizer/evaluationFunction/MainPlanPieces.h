#pragma once

#include <cstddef>
#include <vector>

namespace aps {
class OperationSchedule;
class Schedule;
}  // namespace aps

namespace algorithm {

// A copy of the pieces on the main candidate's plan, in begin order, and the
// position of the first piece of the placement's operation (as the kernel's
// schedule finder locates it); `first` is the size when the plan holds none,
// and both are empty without a main candidate or plan.
struct MainPlanPieces {
  std::vector<aps::Schedule*> pieces;
  std::size_t first = 0;

  bool found() const { return first < pieces.size(); }
};
MainPlanPieces mainPlanPieces(const aps::OperationSchedule& schedule);

}  // namespace algorithm
