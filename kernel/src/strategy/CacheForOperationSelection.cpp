/*
 * Holds operations that wait to be selected, moving them from a pending list per key to one
 * current list. cacheOperation parks a node by time, notify moves the due ones whose predecessors
 * are placed into current, and popCurrent or pop hands one out and remembers it in last. From
 * there the operation either comes back through cacheOperation, which reuses the node, or is let
 * go by resetLast. The extras table outlives these moves and keeps each operation's rank and how
 * often it was cached.
 */
#include "kernel/strategy/CacheForOperationSelection.h"

#include <algorithm>
#include <set>

#include <boost/make_shared.hpp>

#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"

namespace aps {

namespace {

const std::set<const Operation*> kNothingIgnored;

// The kind code of a split sub-operation.
constexpr int kSubOperation = 1;

bool predecessorsPlaced(const CacheForOperationSelection::CachedNode& node) {
  return node.operation->isPrevAssigned(kNothingIgnored);
}

}  // namespace

CacheForOperationSelection::CacheForOperationSelection() = default;
CacheForOperationSelection::~CacheForOperationSelection() = default;

// Copies the containers but not the nodes: both caches then point at the same CachedNode objects.
std::unique_ptr<CacheForOperationSelection> CacheForOperationSelection::clone() const {
  std::unique_ptr<CacheForOperationSelection> copy(new CacheForOperationSelection());
  copy->pending = pending;
  copy->current = current;
  copy->last = last;
  copy->extras = extras;
  return copy;
}

void CacheForOperationSelection::park(const std::string& key, const boost::shared_ptr<CachedNode>& node) {
  std::vector<boost::shared_ptr<CachedNode>>& nodes = pending[key];
  // upper_bound puts a node behind those of equal time, so ties keep their arrival order. notify
  // relies on this ascending order to stop early.
  const auto at = std::upper_bound(nodes.begin(), nodes.end(), node->time,
                                   [](const boost::posix_time::ptime& t, const boost::shared_ptr<CachedNode>& n) {
                                     return t < n->time;
                                   });
  nodes.insert(at, node);
}

bool CacheForOperationSelection::takePending(const std::string& key, const Operation* operation) {
  const auto parked = pending.find(key);
  if (parked == pending.end()) return false;
  std::vector<boost::shared_ptr<CachedNode>>& nodes = parked->second;
  const auto node = std::find_if(nodes.begin(), nodes.end(), [operation](const boost::shared_ptr<CachedNode>& n) {
    return n->operation == operation;
  });
  if (node == nodes.end()) return false;
  nodes.erase(node);
  // Drops the key with its last node; nodes and parked are invalid from here on.
  if (nodes.empty()) pending.erase(parked);
  return true;
}

void CacheForOperationSelection::cacheOperation(const std::string& key, const boost::posix_time::ptime& time,
                                                Operation* operation) {
  const auto found = extras.find(operation);
  if (found == extras.end()) {
    CacheExtra extra;
    // The size is read before the insertion, so with two operations known the third gets index 2.
    // Caching it again raises the count and leaves the index alone.
    extra.index = extras.size();
    extra.count = 1;
    extras.emplace(operation, extra);
  } else {
    ++found->second.count;
  }

  if (last && last->operation == operation) {
    // The node handed out last comes back: keep its first key.
    last->time = time;
    // The list is chosen by the new key, which may differ from the key stored in the node.
    park(key, last);
    last.reset();
    return;
  }
  boost::shared_ptr<CachedNode> node = boost::make_shared<CachedNode>();
  node->time = time;
  node->operation = operation;
  node->key = key;
  park(key, node);
}

std::uint64_t CacheForOperationSelection::indexOf(const Operation* operation) const {
  const auto found = extras.find(operation);
  return found == extras.end() ? 0 : found->second.index;
}

void CacheForOperationSelection::notify(const std::string& key, const boost::posix_time::ptime& time) {
  const auto found = pending.find(key);
  if (found == pending.end()) return;
  std::vector<boost::shared_ptr<CachedNode>>& nodes = found->second;
  for (auto it = nodes.begin(); it != nodes.end();) {
    if (!predecessorsPlaced(**it)) {
      ++it;
      continue;
    }
    // The nodes are in time order, so all later ones are also too late. A node due exactly at the
    // given time still moves.
    if ((*it)->time > time) break;
    const std::uint64_t index = indexOf((*it)->operation);
    const auto before = std::find_if(current.begin(), current.end(), [&](const boost::shared_ptr<CachedNode>& n) {
      return indexOf(n->operation) >= index;
    });
    // Inserting before the first index that is not smaller keeps current sorted by first caching:
    // index 1 goes between 0 and 2.
    current.insert(before, *it);
    it = nodes.erase(it);
  }
}

boost::shared_ptr<CacheForOperationSelection::CachedNode> CacheForOperationSelection::popCurrent() {
  for (auto it = current.begin(); it != current.end(); ++it) {
    const Operation& op = *(*it)->operation;
    bool qualifies;
    if (static_cast<int>(op.getType()) == kSubOperation) {
      const boost::shared_ptr<OperationSchedule>& schedule = op.getSchedule();
      qualifies = schedule && schedule->hasAssignedResources();
    } else {
      qualifies = !op.isAllAssigned();
    }
    // A node that does not qualify stays in current and is tested again at the next call.
    if (!qualifies) continue;
    last = *it;
    current.erase(it);
    return last;
  }
  return {};
}

Operation* CacheForOperationSelection::pop() {
  for (auto& entry : pending) {
    std::vector<boost::shared_ptr<CachedNode>>& nodes = entry.second;
    for (auto it = nodes.begin(); it != nodes.end(); ++it) {
      if (!predecessorsPlaced(**it)) continue;
      // Copy the pointer before the erase, which destroys the list's own. The node's time is not
      // looked at here, unlike in notify.
      last = *it;
      nodes.erase(it);
      return last->operation;
    }
  }
  return nullptr;
}

bool CacheForOperationSelection::resetLast() {
  if (!last) return true;
  bool again = true;
  const auto found = extras.find(last->operation);
  if (found != extras.end()) {
    // An operation cached five times may be tried again; at the sixth the answer is false. Without
    // a last node, or without an entry for it, the answer is true.
    again = found->second.count < 6;
  } else {
    extras.emplace(last->operation, CacheExtra());
  }
  last.reset();
  return again;
}

}  // namespace aps
