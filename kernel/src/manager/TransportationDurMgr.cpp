/*
 * Looks up how long moving a product from one resource to the next takes, by matching it against a
 * table of rows with wildcards. updateTransportations() swaps the table and empties the memo under
 * the exclusive lock; getTransportationDur() answers from the memo or fills it. An atomic flag
 * spares the lock while the table is empty.
 */
#include "kernel/manager/TransportationDurMgr.h"

#include <mutex>

#include <boost/thread/shared_lock_guard.hpp>

#include "kernel/manager/TransportationDuration.h"

namespace aps {

const std::string MATCH_ALL_KEY = "*";

namespace {

// Only the pattern's "*" is a wildcard; a value of "*" does not match a named pattern.
bool matches(const std::string& pattern, const std::string& value) {
  return pattern == MATCH_ALL_KEY || pattern == value;
}

}  // namespace

TransportationDurMgr::TransportationDurMgr() = default;
TransportationDurMgr::~TransportationDurMgr() = default;

void TransportationDurMgr::updateTransportations(const std::vector<TransportationDuration*>& rows) {
  std::lock_guard<boost::shared_mutex> lock(mutex);
  durations = rows;
  memo.clear();
  // Changed while the lock is held, so the flag follows the order in which tables are installed.
  hasRows.store(!durations.empty(), std::memory_order_release);
}

std::vector<TransportationDuration*> TransportationDurMgr::getTransportations() const {
  boost::shared_lock_guard<boost::shared_mutex> lock(mutex);
  return durations;
}

const TransportationDuration* TransportationDurMgr::findTransportationDur(const std::string& product,
                                                                          const std::string& prev,
                                                                          const std::string& next) const {
  boost::shared_lock_guard<boost::shared_mutex> lock(mutex);
  return findLocked(product, prev, next);
}

// The caller must hold the lock. The lowest priority wins and a tie keeps the earlier row:
// matching rows with priorities 5, 2, 2 pick the second. Null means nothing matched.
const TransportationDuration* TransportationDurMgr::findLocked(const std::string& product, const std::string& prev,
                                                               const std::string& next) const {
  const TransportationDuration* best = nullptr;
  for (const TransportationDuration* row : durations) {
    // A row without a product fits every product.
    if (row->productId && !matches(*row->productId, product)) continue;
    if (!matches(row->nextResourceId, next) || !matches(row->prevResourceId, prev)) continue;
    if (!best || row->priority < best->priority) best = row;
  }
  return best;
}

boost::posix_time::time_duration TransportationDurMgr::getTransportationDur(const std::string& product,
                                                                           const std::string& prev,
                                                                           const std::string& next) const {
  // Most plants carry no transport rows: every question answers zero.
  if (!hasRows.load(std::memory_order_acquire)) return boost::posix_time::time_duration(0, 0, 0);
  {
    boost::shared_lock_guard<boost::shared_mutex> lock(mutex);
    // The table may have been emptied since the flag was read.
    if (durations.empty()) return boost::posix_time::time_duration(0, 0, 0);
    auto found = memo.find(std::tie(product, prev, next));
    if (found != memo.end()) return found->second;
  }
  Key key(product, prev, next);
  // Worked out under the exclusive lock, so a table installed meanwhile can
  // never have an answer of the old table stored in its memo.
  std::lock_guard<boost::shared_mutex> lock(mutex);
  // Another thread may have stored this answer between the two locks.
  auto found = memo.find(key);
  if (found != memo.end()) return found->second;
  const TransportationDuration* row = findLocked(product, prev, next);
  // No matching row gives zero, which is memoized too.
  const boost::posix_time::time_duration dur = row ? row->dur : boost::posix_time::time_duration(0, 0, 0);
  memo.emplace(std::move(key), dur);
  return dur;
}

}  // namespace aps
