/*
 * Keeps one process-wide stock table, from item name to quantity. produce() adds and consume()
 * takes under the exclusive lock, while getInventory() reads under the shared one, so readers
 * don't block each other. An item without an entry counts as 0.
 */
#include "kernel/manager/InventoryManager.h"

#include <mutex>

#include <boost/thread/shared_lock_guard.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

namespace kernel {

namespace {

void logStock(const std::string& item, double quantity) {
  LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), "inventory:" << item << " qty:" << quantity);
}

}  // namespace

InventoryManager::InventoryManager() = default;
InventoryManager::~InventoryManager() = default;

InventoryManager& InventoryManager::instance() {
  static InventoryManager manager;
  return manager;
}

void InventoryManager::produce(const std::string& item, const double& quantity) {
  std::lock_guard<boost::shared_mutex> lock(mutex);
  // operator[] starts an unknown item at 0, so its first production sets the stock.
  double& stock = inventory[item];
  stock += quantity;
  logStock(item, stock);
}

double InventoryManager::consume(const std::string& item, const double& quantity) {
  std::lock_guard<boost::shared_mutex> lock(mutex);
  double left = 0.0;
  double taken = 0.0;
  auto found = inventory.find(item);
  if (found != inventory.end()) {
    left = found->second - quantity;
    // With 5 in stock, asking for 8 gives left -3: the 5 are returned and the entry goes. Asking
    // for 5 leaves an entry at 0.
    if (left < 0.0) {
      taken = found->second;
      inventory.erase(found);
    } else {
      taken = quantity;
      found->second = left;
    }
  }
  logStock(item, left);
  return taken;
}

double InventoryManager::getInventory(const std::string& item) const {
  boost::shared_lock_guard<boost::shared_mutex> lock(mutex);
  auto found = inventory.find(item);
  return found == inventory.end() ? 0.0 : found->second;
}

}  // namespace kernel
