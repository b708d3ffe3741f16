#include "algorithm/kpi/solution/KPICalculator4InventoryMin.h"

#include <limits>
#include <set>
#include <vector>

#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/Solution.h"

namespace algorithm {

namespace {

using boost::posix_time::time_duration;

// Adds the waits below `current` along every path; `path` holds the steps
// from the head to `current`, so a successor already on it is not followed.
void addWaits(const aps::Operation* current, std::set<const aps::Operation*>& path, time_duration& total) {
  const auto& nexts = current->getNext4Routing();
  if (!nexts) return;
  for (const aps::Operation* next : *nexts) {
    if (!next || path.count(next)) continue;
    const auto product = next->getWorkOrderProduct();
    if (product && product->type == aps::Product::TypeEnum::FinishedProduct && current->getSchedule() &&
        next->getSchedule()) {
      total += next->getSchedule()->beginTime() - current->getSchedule()->beginTime();
    }
    path.insert(next);
    addWaits(next, path, total);
    path.erase(next);
  }
}

}  // namespace

double KPICalculator4InventoryMin::calculate(const Parameter& parameter) const {
  std::set<const aps::Operation*> operations;
  if (!parameter.solutions) return -0.0;
  for (const auto& solution : *parameter.solutions) {
    if (!solution) continue;
    for (const aps::Schedule* schedule : solution->getAllSchedules()) {
      if (schedule && schedule->getOperation()) operations.insert(schedule->getOperation());
    }
  }
  time_duration total(0, 0, 0);
  for (const aps::Operation* op : operations) {
    if (op->getPrev4Routing() && !op->getPrev4Routing()->empty()) continue;
    std::set<const aps::Operation*> path{op};
    addWaits(op, path, total);
  }
  // A wait without measure scores as the worst plan, never as a good one.
  if (total.is_special()) {
    return total.is_neg_infinity() ? std::numeric_limits<double>::infinity()
                                   : -std::numeric_limits<double>::infinity();
  }
  const long long seconds = total.total_microseconds() / 1000000;
  const float hours = static_cast<float>(seconds) / 3600.0f;
  return -static_cast<double>(hours);
}

}  // namespace algorithm
