// The data loader's steps for the master data and demand: products, work
// orders and the customer orders behind them.
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/filesystem.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "algorithm/module/DataLoader.h"
#include "algorithm/obj/OrignalOrders.h"
#include "kernel/obj/CustomerOrder.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/WorkOrder.h"
#include "objweave/JsonBind.h"

namespace algorithm {

namespace {

// A plan unit listed twice under one work order is one unit written twice:
// operations join the first of an id, and the repeat would reach the result
// as a second, empty unit. It is left out with a warning.
void dropRepeatedPlanUnits(const std::string& path, const std::vector<boost::shared_ptr<aps::WorkOrder>>& orders) {
  for (std::size_t i = 0; i < orders.size(); ++i) {
    if (!orders[i]) continue;
    aps::WorkOrder& order = *orders[i];
    // Maps each id to its position in the list as read, not in the shortened one, so the warning
    // can cite both places as they stand in the file.
    std::unordered_map<std::string, std::size_t> firsts;
    std::vector<boost::shared_ptr<aps::PlanUnit>> kept;
    kept.reserve(order.planUnits.size());
    for (std::size_t j = 0; j < order.planUnits.size(); ++j) {
      const boost::shared_ptr<aps::PlanUnit>& unit = order.planUnits[j];
      // An empty entry has no id to compare, so it skips the check and stays in the list.
      if (unit) {
        // emplace leaves an existing entry alone, so the earliest position survives. With ids A,
        // B, A, the unit at 2 finds A at 0 and is skipped, leaving A, B.
        const auto first = firsts.emplace(unit->id, j);
        if (!first.second) {
          LOG4CPLUS_WARN(log4cplus::Logger::getRoot(),
                         "filename:" << path << " [" << i << "].planUnits.[" << j << "] of work order [" << order.id
                                     << "] repeats plan unit [" << unit->id << "] of [" << first.first->second
                                     << "]; the first one is kept");
          continue;
        }
      }
      kept.push_back(unit);
    }
    if (kept.size() != order.planUnits.size()) order.planUnits.swap(kept);
  }
}

}  // namespace

void DataLoader::loadProduct(aps::ApsContext* context) const {
  objweave::JsonBind bind;
  bind.getDecodeBinder().setLenient(true);
  std::unique_ptr<std::vector<boost::shared_ptr<aps::Product>>> products(
      bind.decodeFile<std::vector<boost::shared_ptr<aps::Product>>>(pathOf(data_->productFileName)));
  context->setProducts(std::list<boost::shared_ptr<aps::Product>>(products->begin(), products->end()));
}

// Needs the products in the context first: they form the table that the work orders' product
// references are bound through while decoding.
void DataLoader::loadWorkOrder(aps::ApsContext* context) const {
  std::map<std::string, boost::shared_ptr<aps::Product>> products;
  for (const boost::shared_ptr<aps::Product>& product : context->products) {
    // A repeated id is only logged. The table keeps the first product of that id, and the repeat
    // stays in the context's list.
    if (!products.emplace(product->productId, product).second) {
      LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(),
                      "product:[" << product->productId << "] has exist!，please check it!");
    }
  }
  objweave::JsonBind bind;
  bind.getDecodeBinder().setLenient(true);
  // The binder is given the table's address, so the map has to outlive the decoding below.
  bind.getDecodeBinder().regForeignTable(&products);
  const std::string path = pathOf(data_->workOrderFileName);
  std::unique_ptr<std::vector<boost::shared_ptr<aps::WorkOrder>>> orders(
      bind.decodeFile<std::vector<boost::shared_ptr<aps::WorkOrder>>>(path));
  // Trims the shared work order objects in place, so it has to come before the context and later
  // steps see them.
  dropRepeatedPlanUnits(path, *orders);
  context->setWorkOrders(*orders);
}

void DataLoader::loadOrignalOrders(aps::ApsContext* context) const {
  const std::string path = pathOf(data_->orignalOrderFileName);
  boost::system::error_code error;
  // With the error_code overload a failed check does not throw but counts as a missing file. The
  // load then goes on, and the context's original orders stay as they were.
  if (!boost::filesystem::exists(path, error)) {
    LOG4CPLUS_WARN(log4cplus::Logger::getRoot(), "原始制造订单信息文件:" << path << " 没有找到！");
    return;
  }
  objweave::JsonBind bind;
  bind.getDecodeBinder().setLenient(true);
  std::unique_ptr<OrignalOrders> file(bind.decodeFile<OrignalOrders>(path));
  std::vector<boost::shared_ptr<aps::Order>> orders;
  for (const boost::shared_ptr<aps::CustomerOrder>& order : file->customerOrders) {
    if (order) orders.push_back(order);
  }
  // Replaces the whole list rather than adding to it: the former orders leave with the local
  // vector, and a file without orders empties the context's list.
  context->originalOrders.swap(orders);
}

}  // namespace algorithm
