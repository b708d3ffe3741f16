#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

namespace aps {

// Per-type pool of fixed-size chunks for the small objects a search creates
// and drops by the million (placements, their pieces, candidate sets, copies
// of operations and plans). Each type T has one chunk pool and one live
// counter per process: both are statics of this template, which g++ emits
// as unique symbols, so the executable, the libraries and every plug-in
// that allocate or free a T reach the same pool and the same count. The pool
// grows by blocks of 32, 64, 128 ... chunks up to kMaxBlockChunks, reuses
// returned chunks before it grows and gives memory back only when the process
// ends, so objects released after static destruction has begun are still
// safe to return. A block's chunks are handed out in address order as they
// are needed, so its pages are first touched by the objects built in them:
// the unused tail of the last block stays untouched, and the cap keeps that
// tail's address space small.
//
// Each thread keeps a stash of the chunks it returned (newest first) in front
// of the pool, so that threads building and dropping objects side by side
// take and return chunks without the pool's mutex: a thread takes from its
// stash first, then a batch of the pool's returned chunks, then chunks
// carved from the newest block in address order. A stash longer than
// kStashMax keeps its kStashKeep newest chunks and hands the older ones to
// the pool's returned chunks in one splice, so on one thread chunks come
// back in exactly the order a single shared list gives (last returned, first
// taken; then the newest block in address order). When a thread ends, its
// stash and its carved rest go back to the pool.
//
// Bookkeeping of the shared lists happens under the pool's mutex, once per
// batch; constructing and destroying the object and changing the count
// happen outside it. The count is what lets the process report, at exit,
// objects that were never returned. Each thread counts on its own stash (a
// plain store the thread alone writes: threads allocating side by side never
// share the count's cache line), a thread's count joins the pool's when the
// thread ends, and reading the count sums the pool's and every open stash's
// under the mutex: O(threads) per read, which only tests and the exit check
// do. Returning a chunk asks whether it came
// from the pool: the answer starts from the block that held the thread's last
// returned chunk (a plan is freed in long runs from one block), then looks
// in the thread's copy of the sorted block ranges, and only a chunk outside
// every copied range takes the mutex to copy the ranges again.
//
// Cost: take and return are O(1) without a lock on the stash; a refill or a
// spill is O(kStashBatch) or O(kStashKeep) under one hold of the mutex; the
// ownership test is O(1) for the last block, O(log blocks) otherwise.
// Measured by BM_GreedyRounds in benchmarks/GreedySolverBenchmark.cpp (many
// workers decoding at once) and BM_PoolGrowth in benchmarks/ObjectPoolBenchmark.cpp.
template <class T>
class ObjectPool {
 public:
  // Chunks come from blocks allocated with operator new, so a type may ask for
  // no stricter alignment than new gives; boost rounds chunk sizes to a
  // multiple of the pointer size, and sizeof(T) is a multiple of alignof(T).
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
                "pooled types may not be over-aligned");

  // A block of this many chunks is a few megabytes for the largest pooled
  // types, so a block costs one allocation per thousands of objects.
  static constexpr unsigned kMaxBlockChunks = 8192;

  // Live objects of T. Its destructor runs with the static objects of the
  // library that first used the pool and prints one line when objects of T
  // were never returned; it is the pools' only leak diagnostic.
  class Counter {
   public:
    constexpr Counter() noexcept {}
    ~Counter();
    Counter(const Counter&) = delete;
    Counter& operator=(const Counter&) = delete;

    std::uint64_t value() const noexcept { return static_cast<std::uint64_t>(chunks().live()); }
  };

  // A chunk for one T, already counted as live; nothing is constructed in it.
  // Throws std::bad_alloc when the pool cannot grow. Code that builds pooled
  // objects in place pairs it with a placement new and, when the constructor
  // throws, with discard().
  static void* malloc() {
    void* chunk = chunks().take();
    if (chunk == nullptr) {
      throw std::bad_alloc();
    }
    return chunk;
  }

  // Gives back a chunk from malloc() in which no object was constructed (or
  // whose object was already destroyed by its owner) and uncounts it.
  static void discard(void* chunk) noexcept {
    chunks().giveBack(chunk);
  }

  // Destroys *p (through the virtual destructor for polymorphic types) and
  // returns its chunk. A pointer this pool did not hand out is destroyed but
  // its memory is left alone and the count unchanged; the answer is then
  // false. For polymorphic types the chunk is found from the most-derived
  // address, so a pointer to a base subobject at an offset frees the right
  // chunk.
  template <class U>
  static bool free(U* p) {
    if (p == nullptr) {
      return false;
    }
    void* chunk = chunkOf(p);
    p->~U();
    return chunks().giveBackOwn(chunk);
  }

  static std::uint64_t liveCount() noexcept { return counter_.value(); }

  static Counter counter_;

 private:
  // The chunk pool of T with its mutex. It is made on first use and never
  // destroyed, so chunks returned while the process ends still have a pool to
  // go to; as a static of this template it is one object per process.
  //
  // A chunk is taken from the returned chunks first (last returned, first
  // taken), then from the untouched rest of the newest block in address
  // order, and only then does the pool grow. This is the order in which a
  // block threaded into a free list on arrival would hand its chunks out, but
  // a chunk's memory is first written when the chunk is taken: a fresh block
  // costs one allocation, not a pass over all its pages, and the part of the
  // last block a run never needs is never touched (the system gives it no
  // page). take and giveBack are O(1); giveBackOwn is O(1) for a chunk of the
  // block of the last chunk it found, O(log blocks) otherwise.
  class Chunks {
   public:
    Chunks() = default;

    // A chunk, counted as live; null when the pool cannot grow. The thread's
    // stash is looked up once for the chunk and its count.
    void* take() {
      Stash& stash = stashOfThread();
      void* chunk = takeFrom(stash);
      if (chunk != nullptr) count(stash, 1);
      return chunk;
    }

    // Returns a chunk and uncounts it.
    void giveBack(void* chunk) {
      Stash& stash = stashOfThread();
      giveBackTo(stash, chunk);
      count(stash, -1);
    }

    // Returns and uncounts `chunk` when it lies in one of the blocks; false
    // (and nothing done) when it does not.
    bool giveBackOwn(void* chunk) {
      Stash& stash = stashOfThread();
      if (!giveBackOwnTo(stash, chunk)) return false;
      count(stash, -1);
      return true;
    }

    // The pool's count plus every open stash's.
    std::int64_t live() noexcept {
      std::lock_guard<std::mutex> hold(mutex_);
      std::int64_t sum = live_.load(std::memory_order_relaxed);
      for (const Stash* stash : open_) sum += stash->live.load(std::memory_order_relaxed);
      return sum;
    }

   private:
    using Range = std::pair<const char*, const char*>;

    // A stash holds at most this many chunks; a longer one keeps its
    // kStashKeep newest. A refill moves up to kStashBatch chunks.
    static constexpr std::size_t kStashMax = 1024;
    static constexpr std::size_t kStashKeep = 256;
    static constexpr std::size_t kStashBatch = 64;

    // One thread's chunks of this pool. Trivially destructible, so it stays
    // readable while the thread's other objects are destroyed; `Closer`
    // empties it when the thread ends, after which the thread goes to the
    // shared lists directly.
    struct Stash {
      void* head = nullptr;
      void* tail = nullptr;
      std::size_t count = 0;
      char* rest = nullptr;
      char* restEnd = nullptr;
      // A copy of the pool's block ranges and the block of the last returned chunk.
      std::vector<Range>* ranges = nullptr;
      const char* lastBegin = nullptr;
      const char* lastEnd = nullptr;
      bool opened = false;
      bool closed = false;
      // Objects this thread took less those it returned while the stash was
      // open; written by the thread only, read by live().
      std::atomic<std::int64_t> live{0};

      void* pop() {
        void* chunk = head;
        head = nextOf(chunk);
        if (--count == 0) tail = nullptr;
        return chunk;
      }

      void push(void* chunk) {
        nextOf(chunk) = head;
        head = chunk;
        if (count++ == 0) tail = chunk;
      }

      bool knows(const void* chunk) {
        if (lies(chunk, lastBegin, lastEnd)) return true;
        auto after = std::upper_bound(ranges->begin(), ranges->end(), chunk, [](const void* c, const Range& r) {
          return std::less<const void*>()(c, r.first);
        });
        if (after == ranges->begin()) return false;
        const Range& block = *(after - 1);
        if (!lies(chunk, block.first, block.second)) return false;
        lastBegin = block.first;
        lastEnd = block.second;
        return true;
      }
    };

    struct Closer {
      ~Closer() { chunks().close(stashOfThread()); }
    };

    static Stash& stashOfThread() {
      static thread_local Stash stash;
      return stash;
    }

    // False once the thread's stash is closed; opens it on first use.
    static bool open(Stash& stash) {
      if (stash.opened) return !stash.closed;
      stash.opened = true;
      stash.ranges = new (std::nothrow) std::vector<Range>();
      if (stash.ranges == nullptr || !chunks().enrol(stash)) {
        delete stash.ranges;
        stash.ranges = nullptr;
        stash.closed = true;
        return false;
      }
      static thread_local Closer closer;
      (void)closer;
      return true;
    }

    // Adds `change` to the live count: on the thread's stash while it is
    // open, on the pool's count otherwise.
    void count(Stash& stash, std::int64_t change) noexcept {
      if (stash.opened && !stash.closed) {
        stash.live.store(stash.live.load(std::memory_order_relaxed) + change, std::memory_order_relaxed);
      } else {
        live_.fetch_add(change, std::memory_order_relaxed);
      }
    }

    void* takeFrom(Stash& stash) {
      if (stash.count != 0) return stash.pop();
      if (!open(stash)) return takeShared();
      // The pool's returned chunks come before the thread's carved rest, as
      // they come before the newest block's untouched chunks.
      if (stash.rest == stash.restEnd || hasFree_.load(std::memory_order_relaxed)) {
        std::lock_guard<std::mutex> hold(mutex_);
        if (free_ != nullptr) {
          // The first kStashBatch returned chunks, in their order.
          void* first = free_;
          void* last = free_;
          std::size_t moved = 1;
          while (moved < kStashBatch && nextOf(last) != nullptr) {
            last = nextOf(last);
            ++moved;
          }
          free_ = nextOf(last);
          hasFree_.store(free_ != nullptr, std::memory_order_relaxed);
          nextOf(last) = nullptr;
          stash.head = first;
          stash.tail = last;
          stash.count = moved;
        } else if (stash.rest == stash.restEnd) {
          if (rest_ == restEnd_) grow();
          if (rest_ == restEnd_) return nullptr;
          const std::size_t left = static_cast<std::size_t>(restEnd_ - rest_) / kChunkSize;
          stash.rest = rest_;
          rest_ += std::min(left, kStashBatch) * kChunkSize;
          stash.restEnd = rest_;
        }
      }
      if (stash.count != 0) return stash.pop();
      void* chunk = stash.rest;
      stash.rest += kChunkSize;
      return chunk;
    }

    void giveBackTo(Stash& stash, void* chunk) {
      if (!open(stash)) {
        std::lock_guard<std::mutex> hold(mutex_);
        push(chunk);
        return;
      }
      stash.push(chunk);
      if (stash.count > kStashMax) spill(stash);
    }

    bool giveBackOwnTo(Stash& stash, void* chunk) {
      if (!open(stash)) {
        std::lock_guard<std::mutex> hold(mutex_);
        if (!inLastBlock(chunk)) {
          if (!findBlock(chunk)) {
            return false;
          }
        }
        push(chunk);
        return true;
      }
      if (!stash.knows(chunk)) {
        std::lock_guard<std::mutex> hold(mutex_);
        if (!inLastBlock(chunk) && !findBlock(chunk)) return false;
        try {
          *stash.ranges = blocks_;
        } catch (...) {
          // The copy stays as it was; the next chunk outside it asks again.
        }
        stash.lastBegin = lastBegin_;
        stash.lastEnd = lastEnd_;
      }
      stash.push(chunk);
      if (stash.count > kStashMax) spill(stash);
      return true;
    }

    void* takeShared() {
      std::lock_guard<std::mutex> hold(mutex_);
      if (free_ != nullptr) {
        void* chunk = free_;
        free_ = nextOf(free_);
        hasFree_.store(free_ != nullptr, std::memory_order_relaxed);
        return chunk;
      }
      if (rest_ == restEnd_) grow();
      if (rest_ == restEnd_) return nullptr;
      void* chunk = rest_;
      rest_ += kChunkSize;
      return chunk;
    }

    // Keeps the stash's kStashKeep newest chunks and puts the older ones, in
    // their order, in front of the pool's returned chunks.
    void spill(Stash& stash) {
      void* keptLast = stash.head;
      for (std::size_t k = 1; k < kStashKeep; ++k) keptLast = nextOf(keptLast);
      void* older = nextOf(keptLast);
      nextOf(keptLast) = nullptr;
      {
        std::lock_guard<std::mutex> hold(mutex_);
        nextOf(stash.tail) = free_;
        free_ = older;
        hasFree_.store(true, std::memory_order_relaxed);
      }
      stash.tail = keptLast;
      stash.count = kStashKeep;
    }

    // Lists an opened stash for live(); false when the list cannot grow.
    bool enrol(Stash& stash) {
      std::lock_guard<std::mutex> hold(mutex_);
      try {
        open_.push_back(&stash);
      } catch (...) {
        return false;
      }
      return true;
    }

    // Gives the stash, the carved rest and the stash's count back when the
    // thread ends.
    void close(Stash& stash) {
      {
        // The carved rest in address order, behind the returned chunks.
        std::lock_guard<std::mutex> hold(mutex_);
        for (char* chunk = stash.restEnd; chunk != stash.rest;) {
          chunk -= kChunkSize;
          push(chunk);
        }
        if (stash.count != 0) {
          nextOf(stash.tail) = free_;
          free_ = stash.head;
        }
        hasFree_.store(free_ != nullptr, std::memory_order_relaxed);
        live_.fetch_add(stash.live.load(std::memory_order_relaxed), std::memory_order_relaxed);
        stash.live.store(0, std::memory_order_relaxed);
        open_.erase(std::remove(open_.begin(), open_.end(), &stash), open_.end());
      }
      delete stash.ranges;
      stash.head = nullptr;
      stash.tail = nullptr;
      stash.count = 0;
      stash.rest = nullptr;
      stash.restEnd = nullptr;
      stash.ranges = nullptr;
      stash.lastBegin = nullptr;
      stash.lastEnd = nullptr;
      stash.opened = true;
      stash.closed = true;
    }

    // Chunks hold the free list's link when free, so they are at least a
    // pointer and keep a pointer's alignment.
    static constexpr std::size_t kLinkSize = sizeof(void*) > sizeof(std::size_t) ? sizeof(void*) : sizeof(std::size_t);
    static constexpr std::size_t kChunkSize =
        (std::max(sizeof(T), kLinkSize) + kLinkSize - 1) / kLinkSize * kLinkSize;
    // Each block is asked of the allocator with room for a trailer after its
    // chunks (the link and size a block list would keep), so the allocator
    // sees the same requests whichever way the chunks are handed out.
    static constexpr std::size_t kTrailer = 2 * kLinkSize;
    static constexpr std::size_t kFirstBlockChunks = 32;

    static void*& nextOf(void* chunk) { return *static_cast<void**>(chunk); }

    void push(void* chunk) {
      nextOf(chunk) = free_;
      free_ = chunk;
      hasFree_.store(true, std::memory_order_relaxed);
    }

    // Appends a block of nextChunks_ chunks (half as many when that much
    // cannot be had) and makes it the untouched rest; leaves the rest empty
    // when no memory can be had. The next block doubles up to kMaxBlockChunks.
    void grow() {
      std::size_t chunks = nextChunks_;
      char* block = new (std::nothrow) char[chunks * kChunkSize + kTrailer];
      if (block == nullptr && chunks > 4) {
        chunks >>= 1;
        nextChunks_ = chunks;
        block = new (std::nothrow) char[chunks * kChunkSize + kTrailer];
      }
      if (block == nullptr) return;
      try {
        const Range range(block, block + chunks * kChunkSize);
        auto after = std::upper_bound(blocks_.begin(), blocks_.end(), range, [](const Range& a, const Range& b) {
          return std::less<const void*>()(a.first, b.first);
        });
        blocks_.insert(after, range);
      } catch (...) {
        delete[] block;
        throw;
      }
      if (nextChunks_ * kChunkSize / sizeof(T) < kMaxBlockChunks) {
        nextChunks_ = std::min<std::size_t>(nextChunks_ << 1, kMaxBlockChunks * sizeof(T) / kChunkSize);
      }
      rest_ = block;
      restEnd_ = block + chunks * kChunkSize;
    }

    static bool lies(const void* chunk, const char* begin, const char* end) {
      return std::less_equal<const void*>()(begin, chunk) && std::less<const void*>()(chunk, end);
    }

    bool inLastBlock(const void* chunk) const { return lies(chunk, lastBegin_, lastEnd_); }

    // Searches the block ranges, kept sorted by address, so that the search
    // never reads the blocks themselves.
    bool findBlock(const void* chunk) {
      auto after = std::upper_bound(blocks_.begin(), blocks_.end(), chunk, [](const void* c, const Range& r) {
        return std::less<const void*>()(c, r.first);
      });
      if (after == blocks_.begin()) return false;
      const Range& block = *(after - 1);
      if (!lies(chunk, block.first, block.second)) return false;
      lastBegin_ = block.first;
      lastEnd_ = block.second;
      return true;
    }

    std::mutex mutex_;
    // Returned chunks, linked through their first bytes.
    void* free_ = nullptr;
    // Whether free_ holds a chunk, written under the mutex and read without
    // it: a thread with a carved rest takes the mutex only when it is set.
    std::atomic<bool> hasFree_{false};
    // The newest block's chunks not yet handed out.
    char* rest_ = nullptr;
    char* restEnd_ = nullptr;
    std::size_t nextChunks_ = kFirstBlockChunks;
    // Every block's range, sorted by begin; blocks are never given back.
    std::vector<Range> blocks_;
    // Objects counted by closed stashes and by threads without one; the
    // stashes open now, whose counts live() adds.
    std::atomic<std::int64_t> live_{0};
    std::vector<Stash*> open_;
    // The block of the last chunk found by the search; blocks are given back
    // only when the process ends, so the range stays valid.
    const char* lastBegin_ = nullptr;
    const char* lastEnd_ = nullptr;
  };

  static Chunks& chunks() {
    static Chunks* const made = new Chunks();
    return *made;
  }

  template <class U>
  static void* chunkOf(U* p) {
    if constexpr (std::is_polymorphic<U>::value) {
      return const_cast<void*>(dynamic_cast<const volatile void*>(p));
    } else {
      return const_cast<void*>(static_cast<const volatile void*>(p));
    }
  }
};

template <class T>
typename ObjectPool<T>::Counter ObjectPool<T>::counter_;

template <class T>
ObjectPool<T>::Counter::~Counter() {
  const std::uint64_t live = value();
  if (live == 0) {
    return;
  }
  const char* name = typeid(T).name();
  if (*name == '*') {
    ++name;
  }
  const std::string line = " memory leak for " + std::string(name) + " leak count is:" + std::to_string(live) + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

// Deleter of shared and unique pointers to pooled objects: returns the object
// to the pool of T. A pointer the pool did not hand out is destroyed only.
template <class T>
struct TBQ_Delete_POD {
  void operator()(T* p) const { ObjectPool<T>::free(p); }
};

// Builds a T from args in a chunk of T's pool and hands it out in a shared
// pointer that returns it to the pool. When T's constructor throws, the chunk
// goes back and the count is restored before the exception travels on, so a
// failed construction never shows up as a leak. When the shared pointer's
// own record cannot be allocated, the pointer's constructor returns the
// object through the deleter and rethrows.
template <class T, class... Args>
boost::shared_ptr<T> TBQ_SharedNew(Args&&... args) {
  void* chunk = ObjectPool<T>::malloc();
  T* object = nullptr;
  try {
    object = ::new (chunk) T(std::forward<Args>(args)...);
  } catch (...) {
    ObjectPool<T>::discard(chunk);
    throw;
  }
  return boost::shared_ptr<T>(object, TBQ_Delete_POD<T>());
}

}  // namespace aps
