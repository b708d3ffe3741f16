#pragma once

#include <cstdint>
#include <list>
#include <set>

#include <boost/assert.hpp>
#include <boost/shared_ptr.hpp>

namespace aps {

class Product;

// A bounded memo of switch-over results per (previous product, next product)
// that a switching-time calculator may own, so a pair is worked out once
// rather than for every neighbour pair of every placement. Products are keyed
// by identity (address), so a cache must not outlive the context whose
// products filled it. Eviction is oldest-inserted first: reading a pair does
// not make it younger, and it starts only once more than `capacity` pairs are
// held, so the memo holds up to capacity + 1 pairs. It takes no lock: reads
// may run on several threads only while nobody inserts.
template <class Result>
class SwitchTimeCache {
 public:
  struct Key {
    const Product* prev;
    const Product* next;
    boost::shared_ptr<Result> result;
  };

  // Orders keys by the identity of the previous, then the next product; it
  // also compares against a bare pair so that lookups need no probe key.
  struct Sorted {
    using is_transparent = void;
    using Pair = std::pair<const Product*, const Product*>;
    static Pair pairOf(const Key* key) { return Pair(key->prev, key->next); }
    static const Pair& pairOf(const Pair& pair) { return pair; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      return pairOf(a) < pairOf(b);
    }
  };

  explicit SwitchTimeCache(std::uint64_t capacity) : capacity_(capacity) {}

  // The stored result of the pair, or an empty pointer.
  boost::shared_ptr<Result> get(const Product* prev, const Product* next) const {
    auto found = cache_sorted_.find(typename Sorted::Pair(prev, next));
    return found == cache_sorted_.end() ? boost::shared_ptr<Result>() : (*found)->result;
  }

  // Stores the result of a pair; a pair already held gets the new result and
  // keeps its place in the insertion order.
  void cache(const Product* prev, const Product* next, boost::shared_ptr<Result> result) {
    boost::shared_ptr<Key> key(new Key{prev, next, result});
    auto inserted = cache_sorted_.insert(key.get());
    if (!inserted.second) {
      (*inserted.first)->result = result;
      return;
    }
    if (cache_list_.size() > capacity_) {
      auto iter = cache_sorted_.find(cache_list_.front().get());
      BOOST_ASSERT(this->cache_sorted_.end() != iter);
      cache_sorted_.erase(iter);
      cache_list_.pop_front();
    }
    cache_list_.push_back(key);
  }

  std::size_t size() const { return cache_list_.size(); }

 private:
  std::set<Key*, Sorted> cache_sorted_;
  std::list<boost::shared_ptr<Key>> cache_list_;
  std::uint64_t capacity_;
};

}  // namespace aps
