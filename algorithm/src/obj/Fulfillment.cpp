/*
 * Binds a demand and a supply, giving each the work order type as default when none is bound. Both
 * sides read their operation id from two alternative keys through one helper, so the order of
 * those calls decides which key wins.
 */
#include "algorithm/obj/Fulfillment.h"

#include "objweave/Binder.h"

namespace algorithm {

const char* const WORK_ORDER_DEMAND = "WORK_ORDER_DEMAND";
const char* const CUSTOMER_ORDER_DEMAND = "CUSTOMER_ORDER_DEMAND";
const char* const WORK_ORDER_SUPPLY = "WORK_ORDER_SUPPLY";
const char* const PURCHASE_ORDER_SUPPLY = "PURCHASE_ORDER_SUPPLY";

namespace {

// A null value counts as absent for the optional id keys, like a missing key.
void bindId(objweave::Binder* binder, const std::string& key, boost::shared_ptr<std::string>& id) {
  // Bound to a local first, so a null result leaves the id from an earlier key in place.
  boost::shared_ptr<std::string> found;
  binder->bind(key, found);
  if (found) id = found;
}

}  // namespace

void Fulfillment::Demand::setBind(objweave::Binder* binder, bool) {
  bindId(binder, "operationId", operationId);
  // Comes second, so a non-null "id" replaces the value of "operationId".
  bindId(binder, "id", operationId);
  const std::string defaultType = WORK_ORDER_DEMAND;
  binder->bind("type", type, &defaultType);
}

void Fulfillment::Supply::setBind(objweave::Binder* binder, bool) {
  binder->bind("time", time);
  bindId(binder, "operationId", operationId);
  bindId(binder, "id", operationId);
  const std::string defaultType = WORK_ORDER_SUPPLY;
  binder->bind("type", type, &defaultType);
}

void Fulfillment::setBind(objweave::Binder* binder, bool) {
  binder->bind("demand", demand, nullptr);
  binder->bind("supply", supply, nullptr);
}

}  // namespace algorithm
