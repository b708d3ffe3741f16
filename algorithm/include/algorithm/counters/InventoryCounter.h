#pragma once

#include <map>
#include <string>
#include <vector>

#include "kernel/strategy/ICounter.h"

namespace lunmar {

// Keeps the stock of the two intermediate sheet items "中空配片" and
// "夹层配片" current in the process-wide inventory manager while operations
// are placed and withdrawn, so that the inventory-balance ordering can read
// it. An operation whose routing successors carry an item tag produces that
// item; one that carries an item tag itself (and produces nothing) consumes
// it. It never refuses a placement.
//
// A withdrawal undoes exactly its commit: a producer's quantity is consumed
// again, and a consumer gives back what actually left the stock, which is
// less than its quantity when consuming drove the stock below zero and the
// manager dropped the item.
class InventoryCounter : public kernel::ICounter {
 public:
  static const char* ClassName() { return "inventoryCounter"; }

  InventoryCounter();
  ~InventoryCounter() override;

  bool increase(const aps::OperationSchedule* schedule, const Block& block) override;
  bool decrease(const aps::OperationSchedule* schedule, const Block& block) override;
  bool testIncrease(const aps::OperationSchedule* schedule, const Block& block) const override;
  bool testDecrease(const aps::OperationSchedule* schedule, const Block& block) const override;
  // Not-a-date-time bounds: nothing is ever refused.
  utility::TimeSlot getIllegalTimeSlot(const aps::OperationSchedule* schedule, const Block& block) const override;
  // No keys; sets the effective time.
  void setBind(objweave::Binder* binder, bool decoding) override;
  bool isWorkWithThis(const aps::Operation* operation) const override;

  // The first item tag, in the counter's order, that the operation carries.
  const std::string* getConsumerTag(const aps::Operation* operation) const;
  // The consumer tag of the first routing successor of the operation's
  // parent that has one.
  const std::string* getProducerTag(const aps::Operation* operation) const;

  const std::vector<std::string>& getTags() const { return tags; }

 private:
  void setEffectiveTime();

  std::vector<std::string> tags;
  // What each commit of a consumer took from the stock, latest last.
  std::map<const aps::Operation*, std::vector<double>> consumed;
};

}  // namespace lunmar
