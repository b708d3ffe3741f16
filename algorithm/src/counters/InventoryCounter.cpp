/*
 * Moves tagged stock in the shared InventoryManager as placements are committed and withdrawn. An
 * operation counts as a producer when one that follows it in the routing carries a tag from the
 * list, and as a consumer when it carries one itself. Committing a producer books its quantity and
 * committing a consumer draws stock, while withdrawing does the reverse. The amounts drawn are
 * kept per operation in consumed, so that a withdrawal can return them. The counter refuses no
 * placement.
 */
#include "algorithm/counters/InventoryCounter.h"

#include <boost/date_time/posix_time/time_parsers.hpp>

#include "algorithm/counters/CounterTimes.h"
#include "kernel/manager/InventoryManager.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"

namespace lunmar {

InventoryCounter::InventoryCounter() : tags{"中空配片", "夹层配片"} { setEffectiveTime(); }
InventoryCounter::~InventoryCounter() = default;

void InventoryCounter::setEffectiveTime() {
  // September the ninth at the end, unlike the library's other counters.
  effectiveTime = algorithm::counterSpan(boost::posix_time::time_from_string("1990-01-01 01:01:01"),
                                         boost::posix_time::time_from_string("9999-09-09 01:01:01"));
}

void InventoryCounter::setBind(objweave::Binder*, bool) { setEffectiveTime(); }

// The result points into tags, so it is valid only while this counter lives and tags stays
// unchanged. When an operation carries both tags, the one met first in tags wins.
const std::string* InventoryCounter::getConsumerTag(const aps::Operation* operation) const {
  if (!operation) return nullptr;
  const std::set<std::string>& carried = operation->getTags();
  for (const std::string& tag : tags) {
    if (carried.count(tag)) return &tag;
  }
  return nullptr;
}

const std::string* InventoryCounter::getProducerTag(const aps::Operation* operation) const {
  if (!operation) return nullptr;
  const boost::shared_ptr<aps::Operation> parent = operation->getParentOperationPtr();
  // A child operation is judged by its parent's routing links; the local shared pointer keeps that
  // parent alive while they are read.
  const aps::Operation* walked = parent ? parent.get() : operation;
  const boost::shared_ptr<std::vector<aps::Operation*>>& next = walked->getNext4Routing();
  if (!next) return nullptr;
  for (const aps::Operation* follower : *next) {
    if (const std::string* tag = getConsumerTag(follower)) return tag;
  }
  return nullptr;
}

bool InventoryCounter::isWorkWithThis(const aps::Operation* operation) const {
  return getProducerTag(operation) || getConsumerTag(operation);
}

bool InventoryCounter::increase(const aps::OperationSchedule* schedule, const Block&) {
  const aps::Operation* operation = schedule ? schedule->getOperation() : nullptr;
  if (!operation) return true;
  kernel::InventoryManager& stock = kernel::InventoryManager::instance();
  // Producing is asked first, so an operation that carries a tag and also feeds a tagged one only
  // produces.
  if (const std::string* produced = getProducerTag(operation)) {
    stock.produce(*produced, operation->getQuantity());
  } else if (const std::string* used = getConsumerTag(operation)) {
    // What consume returned is stored, not the quantity asked for, because decrease hands back
    // exactly this figure.
    consumed[operation].push_back(stock.consume(*used, operation->getQuantity()));
  }
  return true;
}

bool InventoryCounter::decrease(const aps::OperationSchedule* schedule, const Block&) {
  const aps::Operation* operation = schedule ? schedule->getOperation() : nullptr;
  if (!operation) return true;
  kernel::InventoryManager& stock = kernel::InventoryManager::instance();
  if (const std::string* produced = getProducerTag(operation)) {
    stock.consume(*produced, operation->getQuantity());
  } else if (const std::string* used = getConsumerTag(operation)) {
    // A withdrawal without a commit of its own gives nothing back.
    auto taken = consumed.find(operation);
    if (taken == consumed.end()) return true;
    // The latest draw is undone first. An entry is erased together with its last amount, so a list
    // found here is never empty and back() is valid.
    const double back = taken->second.back();
    taken->second.pop_back();
    if (taken->second.empty()) consumed.erase(taken);
    if (back != 0.0) stock.produce(*used, back);
  }
  return true;
}

bool InventoryCounter::testIncrease(const aps::OperationSchedule*, const Block&) const { return true; }
bool InventoryCounter::testDecrease(const aps::OperationSchedule*, const Block&) const { return true; }

utility::TimeSlot InventoryCounter::getIllegalTimeSlot(const aps::OperationSchedule*, const Block&) const {
  return algorithm::counterSlot(boost::posix_time::not_a_date_time, boost::posix_time::not_a_date_time);
}

}  // namespace lunmar
