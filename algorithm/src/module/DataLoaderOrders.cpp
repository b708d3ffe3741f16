// The data loader's steps for the master data and demand: products, work
// orders and the customer orders behind them.
#include <map>
#include <memory>

#include <boost/filesystem.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "algorithm/module/DataLoader.h"
#include "algorithm/obj/OrignalOrders.h"
#include "kernel/obj/CustomerOrder.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/WorkOrder.h"
#include "objweave/JsonBind.h"

namespace algorithm {

void DataLoader::loadProduct(aps::ApsContext* context) const {
  objweave::JsonBind bind;
  bind.getDecodeBinder().setLenient(true);
  std::unique_ptr<std::vector<boost::shared_ptr<aps::Product>>> products(
      bind.decodeFile<std::vector<boost::shared_ptr<aps::Product>>>(pathOf(data_->productFileName)));
  // The decoder fills a vector while the context takes a list; the pointers are shared, so no
  // product is copied.
  context->setProducts(std::list<boost::shared_ptr<aps::Product>>(products->begin(), products->end()));
}

void DataLoader::loadWorkOrder(aps::ApsContext* context) const {
  // Lets the decoder turn a product id in a work order into the loaded object, so the context's
  // products must be set before this step.
  std::map<std::string, boost::shared_ptr<aps::Product>> products;
  for (const boost::shared_ptr<aps::Product>& product : context->products) {
    // The first product of an id stays in the table. A repeated one is logged, loading goes on,
    // and work orders with that id resolve to the first.
    if (!products.emplace(product->productId, product).second) {
      LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(),
                      "product:[" << product->productId << "] has exist!，please check it!");
    }
  }
  objweave::JsonBind bind;
  bind.getDecodeBinder().setLenient(true);
  // The table is handed over by address and must outlive the decoding below.
  bind.getDecodeBinder().regForeignTable(&products);
  std::unique_ptr<std::vector<boost::shared_ptr<aps::WorkOrder>>> orders(
      bind.decodeFile<std::vector<boost::shared_ptr<aps::WorkOrder>>>(pathOf(data_->workOrderFileName)));
  context->setWorkOrders(*orders);
}

void DataLoader::loadOrignalOrders(aps::ApsContext* context) const {
  const std::string path = pathOf(data_->orignalOrderFileName);
  boost::system::error_code error;
  // This file may be absent: the run is warned and the context's original orders stay as they
  // were.
  if (!boost::filesystem::exists(path, error)) {
    LOG4CPLUS_WARN(log4cplus::Logger::getRoot(), "原始制造订单信息文件:" << path << " 没有找到！");
    return;
  }
  objweave::JsonBind bind;
  bind.getDecodeBinder().setLenient(true);
  std::unique_ptr<OrignalOrders> file(bind.decodeFile<OrignalOrders>(path));
  std::vector<boost::shared_ptr<aps::Order>> orders;
  for (const boost::shared_ptr<aps::CustomerOrder>& order : file->customerOrders) {
    // Null entries of the file are dropped here, so none reaches the context.
    if (order) orders.push_back(order);
  }
  // Replaces what the context held; the former orders leave with the local vector.
  context->originalOrders.swap(orders);
}

}  // namespace algorithm
