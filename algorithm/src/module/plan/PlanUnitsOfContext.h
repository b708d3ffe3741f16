#pragma once

#include <cstddef>
#include <list>

#include "kernel/strategy/OperationCompareParameter.h"
#include "module/plan/InUseOnThread.h"

namespace aps {
class ApsContext;
class PlanUnit;
}  // namespace aps

namespace algorithm {

// The plan units of all work orders, work orders and their units in order,
// as the solvers hand them to an operation sort; a later unit with an id
// already listed takes that entry's place.
std::list<aps::PlanUnit*> planUnitsOf(const aps::ApsContext& context);

// planUnitsOf a context and the sort's table of them (aps::planUnitTableOf),
// made once, O(u log u) for u units, for the many list-solver runs of a
// local search, whose trials re-plan operations but change no work order.
// It answers for the work orders as they were when it was made.
class PlanUnitsKept {
 public:
  explicit PlanUnitsKept(const aps::ApsContext& context);

  const aps::ApsContext& context() const { return context_; }
  const std::list<aps::PlanUnit*>& units() const { return units_; }
  const aps::PlanUnitTable& table() const { return table_; }
  // The context still lists as many work orders as when this was made.
  bool fits(const aps::ApsContext& context) const;

 private:
  const aps::ApsContext& context_;
  std::size_t workOrders_;
  std::list<aps::PlanUnit*> units_;
  aps::PlanUnitTable table_;
};

// While it stands, a list-solver run on the kept units' context, on this
// thread, sorts with them instead of listing the plan units again: O(1) set-up.
using PlanUnitsInUse = InUseOnThread<PlanUnitsKept>;

}  // namespace algorithm
