/*
 * Looks up a transport time and, for a combination run or a piece of one, raises it to the longest
 * found among the run's members. Each lookup uses the same two resources; only the product
 * changes.
 */
#include "obj/TransportAfter.h"

#include <algorithm>

#include <boost/shared_ptr.hpp>

#include "kernel/manager/TransportationDurMgr.h"
#include "kernel/obj/CombinationOperation.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/WorkOrder.h"

namespace aps {

boost::posix_time::time_duration transportAfter(const Operation& up, const std::string& product,
                                                const std::string& from, const std::string& to) {
  const TransportationDurMgr& table = TransportationDurMgr::instance();
  // Most plants carry no transport rows: the run is not looked for then.
  if (table.empty()) return boost::posix_time::time_duration(0, 0, 0);
  boost::posix_time::time_duration longest = table.getTransportationDur(product, from, to);
  // A piece is not itself the run, but its parent may be. The shared pointer also keeps that
  // parent alive while run points into it.
  const boost::shared_ptr<Operation> parent =
      up.getType() == Operation::SUB_OPERATION ? up.getParentOperationPtr() : boost::shared_ptr<Operation>();
  const auto* run = dynamic_cast<const kernel::CombinationOperation*>(parent ? parent.get() : &up);
  if (!run) return longest;
  for (const Operation* member : run->getOperations()) {
    const boost::shared_ptr<WorkOrder> order = member ? member->getWorkOrder() : boost::shared_ptr<WorkOrder>();
    // Members without a work order or product have nothing to look up and leave the result
    // unchanged.
    if (!order || !order->product) continue;
    // If the first lookup gave 20 minutes and the members give 10 and 35, the answer is 35.
    longest = std::max(longest, table.getTransportationDur(order->product->productId, from, to));
  }
  return longest;
}

}  // namespace aps
