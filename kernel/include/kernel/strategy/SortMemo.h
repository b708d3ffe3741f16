#pragma once

#include <cstddef>
#include <functional>
#include <unordered_map>

#include <boost/date_time/posix_time/posix_time_types.hpp>

namespace aps {

// Durations an operation-ordering rule adds up over a whole work order (or
// another group of operations), kept for the length of one sort or one
// re-sort, during which no placement changes them. A rule that sums over the
// work order on every comparison pays for the order's size once per sort
// instead, so a sort of n operations of one work order costs O(n log n)
// comparisons of O(1) each rather than O(n) each. The holder of the sort
// clears the memo before anything is placed again. One sorting thread.
class SortMemo {
 public:
  // The duration kept for `rule` (any address the rule owns, to tell rules
  // apart) and `of`, computed by `value` on first need.
  template <class Value>
  const boost::posix_time::time_duration& get(const void* rule, const void* of, Value value) {
    const auto found = kept_.find(Key{rule, of});
    if (found != kept_.end()) return found->second;
    return kept_.emplace(Key{rule, of}, value()).first->second;
  }

  void clear() { kept_.clear(); }

 private:
  struct Key {
    const void* rule;
    const void* of;
    bool operator==(const Key& other) const { return rule == other.rule && of == other.of; }
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const {
      const std::hash<const void*> hash;
      return hash(key.rule) * 31 + hash(key.of);
    }
  };
  std::unordered_map<Key, boost::posix_time::time_duration, KeyHash> kept_;
};

}  // namespace aps
