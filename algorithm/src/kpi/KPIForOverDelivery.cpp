#include "algorithm/kpi/KPIForOverDelivery.h"

#include <cstdint>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "kernel/kernel/ApsContext.h"
#include "kernel/obj/CustomerOrder.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/WorkOrder.h"
#include "kpi/OperationCoverage.h"

namespace algorithm {

namespace {

using boost::posix_time::ptime;

// Time points ordered by their tick counts: minus infinity, real times,
// not-a-date-time, plus infinity; a missing due date never makes a piece late.
int rankOf(const ptime& t) {
  if (t.is_neg_infinity()) return 0;
  if (t.is_pos_infinity()) return 3;
  if (t.is_not_a_date_time()) return 2;
  return 1;
}

bool tickLess(const ptime& a, const ptime& b) {
  const int ra = rankOf(a);
  const int rb = rankOf(b);
  if (ra != rb || ra != 1) return ra < rb;
  return a < b;
}

ptime dueTimeOf(const aps::Operation& last, const aps::WorkOrder& enclosing) {
  // The plan unit's own order stands in when the operation's link is gone.
  const boost::shared_ptr<aps::WorkOrder> order = last.getWorkOrder();
  ptime due = order ? order->dueDate : enclosing.dueDate;
  const boost::shared_ptr<aps::CustomerOrder> customer = last.getTopCustomerOrder();
  if (customer && tickLess(customer->dueDate, due)) due = customer->dueDate;
  return due;
}

bool pieceIsLate(const aps::Operation& piece, const ptime& due) {
  const boost::shared_ptr<aps::OperationSchedule>& schedule = piece.getSchedule();
  if (!schedule || !schedule->hasAssignedResources()) return true;
  return tickLess(due, schedule->endTime());
}

// An operation is judged by what makes it: its own pieces and left
// quantity, or those of the combination run that makes it.
bool isLate(const aps::WorkOrder& order, const OperationCoverage& coverage) {
  for (const boost::shared_ptr<aps::PlanUnit>& unit : order.planUnits) {
    if (unit->operations.empty()) continue;
    const ptime due = dueTimeOf(*unit->operations.back(), order);
    for (const boost::shared_ptr<aps::Operation>& operation : unit->operations) {
      const aps::Operation& maker = coverage.makerOf(*operation);
      for (const boost::shared_ptr<aps::Operation>& piece : maker.getSplittedOperations()) {
        if (pieceIsLate(*piece, due)) return true;
      }
      if (maker.getLeftQuantity() != 0.0) return true;
    }
  }
  return false;
}

}  // namespace

double KPIForOverDelivery::get(const Parameter& parameter) const {
  const std::vector<boost::shared_ptr<aps::WorkOrder>>& orders = parameter.context->workOrders;
  if (orders.empty()) return 100.0;
  const OperationCoverage coverage(parameter.context->combinationInfos);
  std::uint64_t late = 0;
  for (const boost::shared_ptr<aps::WorkOrder>& order : orders) {
    if (isLate(*order, coverage)) ++late;
  }
  const std::uint64_t lateHundredths = late * 10000 / orders.size();
  return 100.0 - static_cast<double>(lateHundredths) / 100.0;
}

}  // namespace algorithm
