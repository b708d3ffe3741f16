/*
 * Lists the plan units of a context's work orders, one entry per id, and keeps that list with its
 * sort table for repeated runs.
 */
#include "module/plan/PlanUnitsOfContext.h"

#include <string>
#include <unordered_map>

#include "kernel/kernel/ApsContext.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/WorkOrder.h"

namespace algorithm {

std::list<aps::PlanUnit*> planUnitsOf(const aps::ApsContext& context) {
  std::list<aps::PlanUnit*> units;
  // List iterators stay valid while the list grows, so a repeated id can overwrite its entry in
  // place: ids A, B, A give the second A, then B.
  std::unordered_map<std::string, std::list<aps::PlanUnit*>::iterator> byId;
  for (const boost::shared_ptr<aps::WorkOrder>& order : context.workOrders) {
    if (!order) continue;
    for (const boost::shared_ptr<aps::PlanUnit>& unit : order->planUnits) {
      if (!unit) continue;
      const auto listed = byId.find(unit->id);
      if (listed != byId.end()) {
        *listed->second = unit.get();
      } else {
        byId.emplace(unit->id, units.insert(units.end(), unit.get()));
      }
    }
  }
  return units;
}

// table_ is built from units_, so units_ must stay declared before it.
PlanUnitsKept::PlanUnitsKept(const aps::ApsContext& context)
    : context_(context),
      workOrders_(context.workOrders.size()),
      units_(planUnitsOf(context)),
      table_(aps::planUnitTableOf(units_)) {}

bool PlanUnitsKept::fits(const aps::ApsContext& context) const {
  // Compares addresses: an equal copy of the context does not fit.
  return &context == &context_ && context.workOrders.size() == workOrders_;
}

}  // namespace algorithm
