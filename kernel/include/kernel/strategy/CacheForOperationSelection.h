#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/shared_ptr.hpp>

#include "objweave/Object.h"

namespace objweave {
class Binder;
}

namespace aps {

class Operation;

// Operations taken out of the plan again that must wait before they are
// offered once more: a step that keeps minimum gaps on a resource parks an
// operation under that resource's id with the time it may come back, and
// releases it when the resource reaches that time. The selection asks here
// first, so a released operation is placed before new work; it also takes a
// parked operation early when nothing else is left. An operation parked six
// times is not parked again, so a gap that can never be kept does not cycle.
//
// Operations are not owned and must outlive the cache. No lock: one thread
// selects and post-processes the operations of one context.
class CacheForOperationSelection : public objweave::Object {
 public:
  struct CachedNode {
    boost::posix_time::ptime time;
    Operation* operation = nullptr;
    std::string key;
  };

  struct CacheExtra {
    std::uint64_t index = 0;
    std::uint64_t count = 0;
  };

  // The name the algorithm library registers the cache under.
  static const char* ClassName() { return "cacheForMinGap"; }

  CacheForOperationSelection();
  ~CacheForOperationSelection() override;

  // The cache has no settings: a configuration names it only to choose it.
  void setBind(objweave::Binder*, bool) {}

  virtual std::unique_ptr<CacheForOperationSelection> clone() const;

  void cacheOperation(const std::string& key, const boost::posix_time::ptime& time, Operation* operation);
  // Moves the nodes parked under `key` whose time has come to the current
  // list, in the order in which their operations were first parked.
  void notify(const std::string& key, const boost::posix_time::ptime& time);
  boost::shared_ptr<CachedNode> popCurrent();
  Operation* pop();
  // Whether the operation handed out last may be parked again; forgets it.
  bool resetLast();
  // The node handed out last and not forgotten yet; empty when none is.
  const boost::shared_ptr<CachedNode>& getLast() const { return last; }

  const std::map<std::string, std::vector<boost::shared_ptr<CachedNode>>>& getPending() const { return pending; }
  // Takes the operation's node parked under `key` out of the cache without
  // handing it out, for a step that placed the operation itself; false when
  // no such node is parked.
  bool takePending(const std::string& key, const Operation* operation);
  const std::vector<boost::shared_ptr<CachedNode>>& getCurrent() const { return current; }

 private:
  // Inserts behind every node of the key whose time is not later.
  void park(const std::string& key, const boost::shared_ptr<CachedNode>& node);
  std::uint64_t indexOf(const Operation* operation) const;

  std::map<std::string, std::vector<boost::shared_ptr<CachedNode>>> pending;
  std::vector<boost::shared_ptr<CachedNode>> current;
  boost::shared_ptr<CachedNode> last;
  std::map<const Operation*, CacheExtra> extras;
};

}  // namespace aps
