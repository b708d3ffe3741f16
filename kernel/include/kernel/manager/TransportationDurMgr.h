#pragma once

#include <atomic>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/thread/shared_mutex.hpp>

#include "kernel/utility/Singleton.h"

namespace aps {

struct TransportationDuration;

// The wildcard of the transport table.
extern const std::string MATCH_ALL_KEY;

// Answers how long material travels between two resources, for a product, from
// the rows a data loader installs. Every routing neighbour of every placement
// asks, so each distinct (product, previous, next) question is answered from
// the table once and then from a memo. Placements run on worker threads, so
// the memo is guarded by a reader-writer lock: answers are read shared, a
// missing answer is worked out and stored under the exclusive lock, and the
// result is the same as one thread asking alone. Installing rows replaces the
// table and forgets every answer. The rows are not owned: they must outlive
// the manager's use of them.
class TransportationDurMgr : public Singleton<TransportationDurMgr> {
 public:
  TransportationDurMgr();
  virtual ~TransportationDurMgr();

  TransportationDurMgr(const TransportationDurMgr&) = delete;
  TransportationDurMgr& operator=(const TransportationDurMgr&) = delete;

  void updateTransportations(const std::vector<TransportationDuration*>& rows);
  // The installed rows, in installation order: what a step that takes the
  // table out for a while hands back to updateTransportations.
  std::vector<TransportationDuration*> getTransportations() const;

  // The matching row of smallest priority (the first of equal ones), or null.
  const TransportationDuration* findTransportationDur(const std::string& product, const std::string& prev,
                                                      const std::string& next) const;

  // Whether any row is installed; read without the lock.
  bool empty() const { return !hasRows.load(std::memory_order_acquire); }

  // The duration of that row; zero when no row matches.
  boost::posix_time::time_duration getTransportationDur(const std::string& product, const std::string& prev,
                                                         const std::string& next) const;

 private:
  using Key = std::tuple<std::string, std::string, std::string>;

  const TransportationDuration* findLocked(const std::string& product, const std::string& prev,
                                           const std::string& next) const;

  std::vector<TransportationDuration*> durations;
  // Whether `durations` has rows, read without the lock: most plants carry
  // none, and then every question answers zero without touching the lock
  // all placing threads share. Set under the exclusive lock.
  std::atomic<bool> hasRows{false};
  // Transparent: a question is looked up without copying its three ids.
  mutable std::map<Key, boost::posix_time::time_duration, std::less<>> memo;
  mutable boost::shared_mutex mutex;
};

}  // namespace aps
