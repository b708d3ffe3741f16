/*
 * Builds the list of counters in order of the end of their effective time and gives each operation
 * those that apply to it. Loading decodes a JSON file and passes the result to resetCounters,
 * which replaces the list and, given a context, redistributes it over the operations. addCounter
 * only appends, so the operations learn of such a counter at the next updateCounters.
 */
#include "kernel/manager/CounterManager.h"

#include <algorithm>
#include <map>

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/Resource.h"
#include "kernel/strategy/ICounter.h"
#include "objweave/JsonBind.h"

namespace kernel {

CounterManager::CounterManager() = default;
CounterManager::~CounterManager() = default;

void CounterManager::loadQuantityCounter(const std::string& path, aps::ApsContext* context) {
  objweave::JsonBind bind;
  std::map<std::string, boost::shared_ptr<aps::Resource>> resources;
  if (context) {
    for (const auto& resource : context->resources) {
      if (resource) resources[resource->resourceId] = resource;
    }
  }
  // The binder gets the map's address, so the map must stay alive until the file is decoded.
  bind.getDecodeBinder().regForeignTable(&resources);

  // A missing file leaves the current counters as they are.
  if (!boost::filesystem::exists(path)) return;

  // Without a register no class is known: an empty list still loads.
  objweave::ClassRegister none;
  objweave::ClassRegister* known = aps::RegistersManager::getRegister(aps::RegistersKey::COUNTERS);
  // The result needs a name: as a temporary it would be destroyed at once and the register rolled
  // back before decoding.
  const auto restore = bind.getDecodeBinder().regClassRegisterWithAutoRollBack(known ? known : &none);
  Counters created;
  bind.decodeClassListFile(path, created);

  resetCounters(created, context);
  LOG4CPLUS_INFO(log4cplus::Logger::getRoot(),
                 "load file:" << path << " with " << counters.size() << " counters");
}

// Returns the replaced list so that the caller can put it back later. The incoming list must not
// be the member itself, because the swap empties that first.
CounterManager::Counters CounterManager::resetCounters(const Counters& incoming, aps::ApsContext* context) {
  Counters previous;
  previous.swap(counters);
  for (const auto& counter : incoming) {
    // Null counters and those with an empty effective time are dropped.
    if (!counter || counter->effectiveTime.empty()) continue;
    const auto& end = counter->effectiveTime.endTime();
    // upper_bound places a counter after those with the same end, so ties keep their incoming
    // order: ends 10, 8, 10 become 8, then the first 10, then the second.
    auto at = std::upper_bound(counters.begin(), counters.end(), end,
                               [](const boost::posix_time::ptime& t, const boost::shared_ptr<ICounter>& held) {
                                 return t < held->effectiveTime.endTime();
                               });
    counters.insert(at, counter);
  }
  if (context) updateCounters(context->getOperations());
  return previous;
}

void CounterManager::updateCounters(const std::list<aps::Operation*>& operations) const {
  for (aps::Operation* operation : operations) {
    if (!operation) continue;
    Counters concerned;
    for (const auto& counter : counters) {
      if (counter && counter->isWorkWithThis(operation)) concerned.push_back(counter);
    }
    // Set even when nothing matches, so that an operation loses counters that no longer apply.
    operation->setCounters(concerned);
  }
}

void CounterManager::addCounter(const boost::shared_ptr<ICounter>& counter) { counters.push_back(counter); }

boost::shared_ptr<CounterManager::Counters> CounterManager::filterCounter(const Counters& list,
                                                                          const boost::posix_time::ptime& begin,
                                                                          const boost::posix_time::ptime&) {
  // A binary search, so the counters that start at or before begin must all precede the others.
  // Starts of 6, 8 and 12 with begin at 9 yield the first two. The second time is not used.
  const auto last = std::partition_point(list.begin(), list.end(), [&](const boost::shared_ptr<ICounter>& counter) {
    return counter && !counter->effectiveTime.empty() && counter->effectiveTime.beginTime() <= begin;
  });
  // No match gives a null pointer, not an empty list, so callers must test for it.
  if (last == list.begin()) return boost::shared_ptr<Counters>();
  return boost::make_shared<Counters>(list.begin(), last);
}

}  // namespace kernel
