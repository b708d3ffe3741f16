/*
 * Binds a work order to and from its stored form and keeps the links to its product and plan units
 * intact. Encoding stops once the fields are bound; any other binding goes on to merge the
 * product's specs into the order's own, reindex them and point the plan units back at this order.
 * product is kept non-null throughout, which that merge relies on.
 */
#include "kernel/obj/WorkOrder.h"

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/make_shared.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/Spec.h"
#include "objweave/Binder.h"

namespace aps {

using boost::posix_time::ptime;

WorkOrder::WorkOrder() : product(boost::make_shared<Product>()) {}

WorkOrder::~WorkOrder() = default;

void WorkOrder::setBind(objweave::Binder* binder, bool decoding) {
  Order::setBind(binder, decoding);
  binder->bind("planUnits", planUnits, nullptr);
  binder->bind("routingId", routingId, &routingId);
  binder->bind("saleOrderCode", saleOrderCode, &saleOrderCode);
  binder->bind("customerOrderId", customerOrderId, &customerOrderId);

  // Bound through a copy so that a key that fails to parse is logged with the order's id and the
  // rest of the order still loads.
  boost::shared_ptr<Product> found = product;
  try {
    binder->bindForeginKey("productId", found, nullptr);
  } catch (const objweave::ParseErrorException& error) {
    LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), error.what() << " (workOrder:[" << id << "])");
    found.reset();
  }
  product = found ? found : boost::make_shared<Product>();

  // The receive date is read as a day. An order without a receive date yet
  // takes the day at midnight: combining the day with "no time" would drop
  // the input's date without a trace.
  const bool encoding = dynamic_cast<objweave::JsonEncodeBinder*>(binder->getBinderImp()) != nullptr;
  // An unset receive date is left out when encoding. When decoding, the day comes from the input
  // and a time of day already held is kept, so a held 14:30 stays 14:30 on the new day.
  if (!(encoding && receiveDate.is_special())) {
    boost::gregorian::date day = receiveDate.is_special() ? boost::gregorian::date() : receiveDate.date();
    binder->bind("receiveDate", day, &day);
    if (!day.is_special()) {
      const boost::posix_time::time_duration timeOfDay =
          receiveDate.is_special() ? boost::posix_time::time_duration(0, 0, 0) : receiveDate.time_of_day();
      receiveDate = ptime(day, timeOfDay);
    }
  }
  binder->bind("tags", tags, &tags);
  if (encoding) return;

  spec.insert(spec.end(), product->spec.begin(), product->spec.end());
  sortAndIndexSpecs();

  if (!planUnits.empty()) {
    // shared_from_this() needs the order to be owned by a shared_ptr already; it is asked for only
    // when there are plan units to link.
    const boost::shared_ptr<WorkOrder> self = shared_from_this();
    for (const boost::shared_ptr<PlanUnit>& unit : planUnits) {
      if (unit) unit->setWorkOrder(self);
    }
  }
}

// Swaps in the unit at the position of the first one with the same id and links it back to this
// order. Without a match the list stays as it is, nothing is appended.
void WorkOrder::replacePU(const boost::shared_ptr<PlanUnit>& planUnit) {
  if (!planUnit) return;
  for (boost::shared_ptr<PlanUnit>& held : planUnits) {
    if (held && held->id == planUnit->id) {
      held = planUnit;
      planUnit->setWorkOrder(shared_from_this());
      return;
    }
  }
}

}  // namespace aps
