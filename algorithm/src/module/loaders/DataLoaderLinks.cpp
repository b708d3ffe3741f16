// The data loader's fulfilment step: links between the operations that
// supply and demand material, and the customer orders an operation serves.
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include <boost/filesystem.hpp>
#include <boost/pointer_cast.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "algorithm/module/DataLoader.h"
#include "kernel/obj/RoutingCycleCheck.h"
#include "algorithm/obj/Fulfillment.h"
#include "kernel/manager/FulfillmentManager.h"
#include "kernel/obj/CustomerOrder.h"
#include "kernel/obj/Operation.h"
#include "objweave/JsonBind.h"

namespace algorithm {

namespace {

// The decoded records are handed over as raw pointers; this frees them
// whatever way the step leaves.
struct OwnedRecords {
  std::unique_ptr<std::vector<Fulfillment*>> records;
  ~OwnedRecords() {
    if (!records) return;
    for (Fulfillment* record : *records) delete record;
  }
};

// One WARN line for a record whose operation ids name no operation: the
// record is skipped as before, but a mistyped id no longer goes unnoticed.
void warnUnknownFulfilmentOperations(const std::string& path, std::size_t index, const std::string* supplyId,
                                     const std::string* demandId) {
  if (!supplyId && !demandId) return;
  std::string named;
  if (supplyId) named += " supply operation:[" + *supplyId + "]";
  if (demandId) named += " demand operation:[" + *demandId + "]";
  LOG4CPLUS_WARN(log4cplus::Logger::getRoot(), path << "[" << index << "]" << named << " not found, the record is skipped!");
}

}  // namespace

void DataLoader::loadFulFillment(aps::ApsContext* context) const {
  const std::string path = pathOf(data_->fulfillmentFileName);
  boost::system::error_code error;
  if (!boost::filesystem::exists(path, error)) return;

  // Made only for a plant that has the file: a table of every operation.
  std::map<std::string, aps::Operation*> operations;
  for (const boost::shared_ptr<aps::Operation>& operation : context->operations) {
    operations[operation->getId()] = operation.get();
  }
  // Orders of one id are attached in the order the order file lists them.
  std::multimap<std::string, boost::shared_ptr<aps::Order>> orders;
  for (const boost::shared_ptr<aps::Order>& order : context->originalOrders) {
    if (order) orders.emplace(order->id, order);
  }

  kernel::FulfillmentManager::instance().init(context, path);

  objweave::JsonBind bind;
  bind.getDecodeBinder().setLenient(true);
  OwnedRecords owned;
  owned.records.reset(bind.decodeFile<std::vector<Fulfillment*>>(path));

  const std::vector<Fulfillment*>& records = *owned.records;
  for (std::size_t index = 0; index < records.size(); ++index) {
    const Fulfillment& record = *records[index];
    if (record.supply.type != WORK_ORDER_SUPPLY) continue;
    const boost::shared_ptr<std::string>& supplyId = record.supply.operationId;
    const boost::shared_ptr<std::string>& demandId = record.demand.operationId;

    if (record.demand.type == WORK_ORDER_DEMAND) {
      if (!supplyId || !demandId) continue;
      const auto supply = operations.find(*supplyId);
      const auto demand = operations.find(*demandId);
      if (supply == operations.end() || demand == operations.end()) {
        warnUnknownFulfilmentOperations(path, index, supply == operations.end() ? supplyId.get() : nullptr,
                                        demand == operations.end() ? demandId.get() : nullptr);
        continue;
      }
      // The kernel refuses a link of an operation to itself; it is the
      // shortest loop, reported as the cycle check reports longer ones.
      if (supply->second == demand->second) {
        throw std::runtime_error("operatoin:" + supply->second->getCode() + " fulfillments has circle:");
      }
      supply->second->setNext4Routing(demand->second);
      demand->second->setPrev4Routing(supply->second);
    } else if (record.demand.type == CUSTOMER_ORDER_DEMAND) {
      // Such a record cannot say which operation serves which order without
      // both ids; it is left out rather than guessed.
      const auto supply = supplyId ? operations.find(*supplyId) : operations.end();
      if (!supplyId || (supply != operations.end() && !demandId)) {
        LOG4CPLUS_WARN(log4cplus::Logger::getRoot(),
                       path << "[" << index << "] customer order fulfillment without "
                            << (supplyId ? "demand" : "supply") << " id is skipped!");
        continue;
      }
      if (supply == operations.end()) {
        warnUnknownFulfilmentOperations(path, index, supplyId.get(), nullptr);
        continue;
      }
      const auto named = orders.equal_range(*demandId);
      for (auto it = named.first; it != named.second; ++it) {
        if (const auto order = boost::dynamic_pointer_cast<aps::CustomerOrder>(it->second)) {
          supply->second->addCustomerOrder(order);
        }
      }
    }
  }
  aps::checkRoutingCycles(context->operations);
}

}  // namespace algorithm
