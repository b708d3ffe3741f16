/*
 * Writes the context's work orders to `resultFile` as nested JSON: orders, their plan units, and
 * the dump records of each unit's operations. The whole tree is built in memory and handed to the
 * context's data dumper in one call at the end.
 */
#include "algorithm/module/TimeBoundDumper.h"

#include <stdexcept>
#include <string>

#include <json/value.h>

#include "kernel/obj/Operation.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/utility/DataDumper.h"
#include "objweave/objweave.h"

namespace algorithm {

void TimeBoundDumper::setBind(objweave::Binder* binder, bool) { binder->bind("resultFile", resultFile, nullptr); }

void TimeBoundDumper::processSpec(aps::ApsContext* context) {
  if (!context->dataDumper) {
    throw std::runtime_error(std::string(ClassName()) +
                             ": the context has no data dumper; \"confLoader\" installs it and must run before "
                             "this module");
  }
  // Stays null until the first append turns it into an array, so a context without work orders
  // dumps null, not an empty array.
  Json::Value orders(Json::nullValue);
  for (const boost::shared_ptr<aps::WorkOrder>& order : context->workOrders) {
    Json::Value element(Json::objectValue);
    for (const boost::shared_ptr<aps::PlanUnit>& unit : order->planUnits) {
      Json::Value unitElement(Json::objectValue);
      for (const boost::shared_ptr<aps::Operation>& operation : unit->operations) {
        for (Json::Value& record : operation->dump(false, nullptr)) unitElement["operations"].append(std::move(record));
      }
      unitElement["planUnitId"] = unit->id;
      element["planUnits"].append(std::move(unitElement));
    }
    element["workOrderId"] = order->id;
    orders.append(std::move(element));
  }
  Json::Value root(Json::objectValue);
  // The orders sit under the root key "operations", the same key each plan unit uses for its
  // records.
  root["operations"] = std::move(orders);
  context->dataDumper->dump(root, resultFile);
}

}  // namespace algorithm
