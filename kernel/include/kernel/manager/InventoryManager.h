#pragma once

#include <map>
#include <string>

#include <boost/thread/shared_mutex.hpp>

namespace kernel {

// The running stock per item while a plan is built: inventory counters add
// what producing schedules make and take what consuming schedules use, and
// comparators read the balance. Callers run on several threads, so the stock
// is guarded by a reader-writer lock; each call is atomic on its own, but a
// read followed by a write is not. No quantity is refused: only consume
// removes an item, when it drives it below zero, so a later read answers 0
// rather than a debt. The one object lives in the kernel library (instance()
// is defined there) and is never cleared as a whole.
class InventoryManager {
 public:
  InventoryManager();
  ~InventoryManager();

  InventoryManager(const InventoryManager&) = delete;
  InventoryManager& operator=(const InventoryManager&) = delete;

  static InventoryManager& instance();

  void produce(const std::string& item, const double& quantity);
  // Answers what left the stock: the quantity, all of a stock it drove
  // below zero, nothing from an absent item; producing that answer again
  // undoes the call.
  double consume(const std::string& item, const double& quantity);
  // The stock of `item`, 0 when it has none.
  double getInventory(const std::string& item) const;

 private:
  std::map<std::string, double> inventory;
  mutable boost::shared_mutex mutex;
};

}  // namespace kernel
