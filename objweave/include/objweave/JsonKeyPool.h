#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

namespace objweave {

// The member names of parsed JSON objects, each kept once for the life of
// the process. A member made under a name from here stores a pointer to it
// (jsoncpp's static keys), where a copied name costs two allocations while
// the member is made and a free when it goes; the records of one input file
// repeat the same few names thousands of times. The pool takes a bounded
// number of short names, so an input of ever new names cannot grow it
// without end; past the bound a name is not pooled and the caller copies it.
class JsonKeyPool {
 public:
  static constexpr std::size_t kMaxKeys = 4096;
  static constexpr std::size_t kMaxKeyLength = 64;

  // The pooled, NUL-terminated copy of `key`, or null when it is not pooled.
  static const char* intern(std::string_view key) {
    if (key.size() > kMaxKeyLength || key.find('\0') != std::string_view::npos) return nullptr;
    JsonKeyPool& pool = instance();
    const std::lock_guard<std::mutex> lock(pool.mutex_);
    const auto found = pool.index_.find(key);
    if (found != pool.index_.end()) return found->data();
    if (pool.index_.size() >= kMaxKeys) return nullptr;
    const std::string& kept = pool.names_.emplace_back(key);
    pool.index_.insert(std::string_view(kept));
    return kept.c_str();
  }

 private:
  // Never destroyed: values holding pooled names may outlive static
  // destruction order.
  static JsonKeyPool& instance() {
    static JsonKeyPool* const pool = new JsonKeyPool;
    return *pool;
  }

  std::mutex mutex_;
  std::deque<std::string> names_;
  std::unordered_set<std::string_view> index_;
};

}  // namespace objweave
