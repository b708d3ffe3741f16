// Pools are process-wide and keyed by type, and the whole test binary also
// runs in one process: every case uses types of its own and compares counts
// with what they were before it started.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/dll/shared_library.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kernel/obj/ObjectPool.h"
#include "probe/PooledProbe.h"
#include "testsupport/Thrown.h"

namespace pooltest {

struct Widget {
  int a = 0;
  double b = 0;
};
struct Gadget {
  int a = 0;
  double b = 0;
};
struct Reused {
  long value = 0;
};
struct Held {
  explicit Held(std::string text, std::vector<int> numbers) : text(std::move(text)), numbers(std::move(numbers)) {}
  std::string text;
  std::vector<int> numbers;
};

// Counts destructions, to see that the pool ran the right destructor.
struct Tracked {
  static int destroyed;
  explicit Tracked(bool fail = false) {
    if (fail) throw std::runtime_error("refused by the constructor");
  }
  ~Tracked() { ++destroyed; }
  char payload[40] = {};
};
int Tracked::destroyed = 0;

struct Unrelated {
  virtual ~Unrelated() = default;
  long padding = 7;
};
struct Base {
  virtual ~Base() = default;
  int tag = 1;
};
// Base sits at an offset inside Derived, as with a class that implements
// several interfaces.
struct Derived : Unrelated, Base {
  static int destroyed;
  ~Derived() override { ++destroyed; }
};
int Derived::destroyed = 0;

struct SelfShared : boost::enable_shared_from_this<SelfShared> {
  int value = 3;
};

struct Spread {
  long value = 0;
};
struct SpreadNeighbour {
  long value = 0;
};

// Not a multiple of the pointer size: its chunks are rounded up to one.
struct Ordered {
  char bytes[20] = {};
};

struct Concurrent {
  std::uint64_t owner = 0;
  std::uint64_t serial = 0;
};

struct Stacked {
  long value = 0;
};
struct LeftBehind {
  long value = 0;
};

}  // namespace pooltest

namespace {

using aps::ObjectPool;
using aps::TBQ_SharedNew;
using pooltest::Tracked;

TEST(ObjectPool, CountsTakenMinusReturnedAndReusesReturnedChunks) {
  const std::uint64_t before = ObjectPool<pooltest::Widget>::liveCount();
  auto first = TBQ_SharedNew<pooltest::Widget>();
  auto second = TBQ_SharedNew<pooltest::Widget>();
  auto third = TBQ_SharedNew<pooltest::Widget>();
  EXPECT_EQ(before + 3, ObjectPool<pooltest::Widget>::liveCount());
  first.reset();
  second.reset();
  EXPECT_EQ(before + 1, ObjectPool<pooltest::Widget>::liveCount());
  third.reset();
  EXPECT_EQ(before, ObjectPool<pooltest::Widget>::liveCount());

  auto taken = TBQ_SharedNew<pooltest::Reused>();
  const void* address = taken.get();
  taken->value = 41;
  taken.reset();
  auto again = TBQ_SharedNew<pooltest::Reused>();
  EXPECT_EQ(address, again.get());
  EXPECT_EQ(0, again->value);  // constructed afresh in the reused chunk
}

TEST(ObjectPool, ForwardsConstructorArgumentsAndSupportsSharedFromThis) {
  std::vector<int> numbers{1, 2, 3};
  auto held = TBQ_SharedNew<pooltest::Held>(std::string("furnace"), numbers);
  EXPECT_EQ("furnace", held->text);
  EXPECT_EQ(numbers, held->numbers);

  auto self = TBQ_SharedNew<pooltest::SelfShared>();
  boost::shared_ptr<pooltest::SelfShared> again = self->shared_from_this();
  EXPECT_EQ(self.get(), again.get());
  EXPECT_EQ(2, self.use_count());
}

TEST(ObjectPool, PointersThePoolDidNotHandOutAreDestroyedButNotTaken) {
  // From the ordinary heap.
  const std::uint64_t before = ObjectPool<Tracked>::liveCount();
  void* memory = ::operator new(sizeof(Tracked));
  Tracked* onHeap = ::new (memory) Tracked();
  const int destroyedBefore = Tracked::destroyed;
  EXPECT_FALSE(ObjectPool<Tracked>::free(onHeap));
  EXPECT_EQ(destroyedBefore + 1, Tracked::destroyed);
  EXPECT_EQ(before, ObjectPool<Tracked>::liveCount());
  ::operator delete(memory);  // the pool left the memory alone

  // From the pool of another type of the same size: pools never share chunks
  // or counts.
  static_assert(sizeof(pooltest::Widget) == sizeof(pooltest::Gadget), "same size on purpose");
  const std::uint64_t widgets = ObjectPool<pooltest::Widget>::liveCount();
  const std::uint64_t gadgets = ObjectPool<pooltest::Gadget>::liveCount();
  void* chunk = ObjectPool<pooltest::Widget>::malloc();
  auto* widget = ::new (chunk) pooltest::Widget();
  EXPECT_EQ(gadgets, ObjectPool<pooltest::Gadget>::liveCount());
  EXPECT_FALSE(ObjectPool<pooltest::Gadget>::free(reinterpret_cast<pooltest::Gadget*>(widget)));
  EXPECT_EQ(widgets + 1, ObjectPool<pooltest::Widget>::liveCount());
  ObjectPool<pooltest::Widget>::discard(chunk);
  EXPECT_EQ(widgets, ObjectPool<pooltest::Widget>::liveCount());

  EXPECT_FALSE(ObjectPool<Tracked>::free(static_cast<Tracked*>(nullptr)));
}

TEST(ObjectPool, ChunksOfEveryBlockGoBackInAnyOrderAndForeignOnesNever) {
  using pooltest::Spread;
  // Enough chunks for several blocks; returned alternately from both ends, so
  // that consecutive returns fall in different blocks and in the same one.
  constexpr int kTaken = 700;
  const std::uint64_t before = ObjectPool<Spread>::liveCount();
  std::vector<void*> taken;
  for (int i = 0; i < kTaken; ++i) taken.push_back(ObjectPool<Spread>::malloc());
  const std::set<void*> handedOut(taken.begin(), taken.end());
  ASSERT_EQ(static_cast<std::size_t>(kTaken), handedOut.size());

  void* neighbourChunk = ObjectPool<pooltest::SpreadNeighbour>::malloc();
  Spread onStack;
  for (int i = 0; i < kTaken / 2; ++i) {
    for (void* chunk : {taken[i], taken[kTaken - 1 - i]}) {
      EXPECT_TRUE(ObjectPool<Spread>::free(::new (chunk) Spread()));
      EXPECT_FALSE(ObjectPool<Spread>::free(static_cast<Spread*>(neighbourChunk)));
      EXPECT_FALSE(ObjectPool<Spread>::free(&onStack));
    }
  }
  EXPECT_EQ(before, ObjectPool<Spread>::liveCount());
  ObjectPool<pooltest::SpreadNeighbour>::discard(neighbourChunk);

  // Every returned chunk is reused before the pool grows.
  for (int i = 0; i < kTaken; ++i) {
    void* chunk = ObjectPool<Spread>::malloc();
    EXPECT_EQ(1u, handedOut.count(chunk));
    taken[i] = chunk;
  }
  for (void* chunk : taken) ObjectPool<Spread>::discard(chunk);
  EXPECT_EQ(before, ObjectPool<Spread>::liveCount());
}

// The order in which chunks are handed out decides where objects live, and
// so the order of anything kept by address: returned chunks first, last
// returned first, then the newest block's untouched chunks in address order.
TEST(ObjectPool, HandsOutReturnedChunksFirstThenTheNewestBlockInAddressOrder) {
  using pooltest::Ordered;
  constexpr std::ptrdiff_t kChunk = 24;
  std::vector<char*> taken;
  for (int i = 0; i < 5; ++i) taken.push_back(static_cast<char*>(ObjectPool<Ordered>::malloc()));
  for (int i = 1; i < 5; ++i) EXPECT_EQ(kChunk, taken[i] - taken[i - 1]) << "chunk " << i;

  ObjectPool<Ordered>::discard(taken[1]);
  ObjectPool<Ordered>::discard(taken[3]);
  EXPECT_EQ(taken[3], ObjectPool<Ordered>::malloc());
  EXPECT_EQ(taken[1], ObjectPool<Ordered>::malloc());
  char* const next = static_cast<char*>(ObjectPool<Ordered>::malloc());
  EXPECT_EQ(taken[4] + kChunk, next);

  for (char* chunk : taken) ObjectPool<Ordered>::discard(chunk);
  ObjectPool<Ordered>::discard(next);
}

TEST(ObjectPool, AThrowingConstructorGivesTheChunkBackAndLeavesNoCount) {
  const std::uint64_t before = ObjectPool<Tracked>::liveCount();
  const testsupport::Thrown thrown = testsupport::thrownBy([] { TBQ_SharedNew<Tracked>(true); });
  EXPECT_EQ("std::runtime_error", thrown.type);
  EXPECT_EQ("refused by the constructor", thrown.what);
  EXPECT_EQ(before, ObjectPool<Tracked>::liveCount());

  // The chunk went back to the free list: it is the next one handed out.
  void* chunk = ObjectPool<Tracked>::malloc();
  ObjectPool<Tracked>::discard(chunk);
  EXPECT_THROW(TBQ_SharedNew<Tracked>(true), std::runtime_error);
  auto made = TBQ_SharedNew<Tracked>();
  EXPECT_EQ(chunk, static_cast<void*>(made.get()));
}

TEST(ObjectPool, PolymorphicObjectsReturnThroughAnyBasePointer) {
  const std::uint64_t before = ObjectPool<pooltest::Derived>::liveCount();
  const int destroyedBefore = pooltest::Derived::destroyed;
  {
    boost::shared_ptr<pooltest::Base> asBase = TBQ_SharedNew<pooltest::Derived>();
    EXPECT_EQ(before + 1, ObjectPool<pooltest::Derived>::liveCount());
  }
  EXPECT_EQ(destroyedBefore + 1, pooltest::Derived::destroyed);
  EXPECT_EQ(before, ObjectPool<pooltest::Derived>::liveCount());

  // A base subobject lies at an offset from the chunk; the chunk is still found.
  auto made = TBQ_SharedNew<pooltest::Derived>();
  pooltest::Base* base = made.get();
  ASSERT_NE(static_cast<void*>(base), static_cast<void*>(made.get()));
  void* chunk = ObjectPool<pooltest::Derived>::malloc();
  pooltest::Derived* raw = ::new (chunk) pooltest::Derived();
  EXPECT_TRUE(ObjectPool<pooltest::Derived>::free(static_cast<pooltest::Base*>(raw)));
  EXPECT_EQ(before + 1, ObjectPool<pooltest::Derived>::liveCount());

  // The deleter also serves unique pointers.
  {
    void* uniqueChunk = ObjectPool<pooltest::Derived>::malloc();
    std::unique_ptr<pooltest::Derived, aps::TBQ_Delete_POD<pooltest::Derived>> owned(
        ::new (uniqueChunk) pooltest::Derived());
    EXPECT_EQ(before + 2, ObjectPool<pooltest::Derived>::liveCount());
  }
  EXPECT_EQ(before + 1, ObjectPool<pooltest::Derived>::liveCount());
}

TEST(ObjectPool, ConcurrentTakersAndReturnersKeepTheCountExact) {
  using pooltest::Concurrent;
  constexpr int kThreads = 4;
  constexpr int kRounds = 2000;
  const std::uint64_t before = ObjectPool<Concurrent>::liveCount();

  std::promise<void> go;
  std::shared_future<void> start = go.get_future().share();
  std::vector<std::future<std::vector<boost::shared_ptr<Concurrent>>>> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.push_back(std::async(std::launch::async, [start, t] {
      start.wait();
      std::vector<boost::shared_ptr<Concurrent>> kept;
      for (int i = 0; i < kRounds; ++i) {
        auto object = TBQ_SharedNew<Concurrent>();
        object->owner = t;
        object->serial = i;
        if (i % 10 == 0) {
          kept.push_back(object);  // every tenth stays alive
        }
      }
      return kept;
    }));
  }
  go.set_value();

  std::vector<boost::shared_ptr<Concurrent>> all;
  for (auto& worker : workers) {
    for (auto& object : worker.get()) {
      all.push_back(object);
    }
  }
  ASSERT_EQ(static_cast<std::size_t>(kThreads * kRounds / 10), all.size());
  EXPECT_EQ(before + all.size(), ObjectPool<Concurrent>::liveCount());
  std::set<const void*> addresses;
  for (const auto& object : all) {
    EXPECT_EQ(0u, object->serial % 10) << "object overwritten by another taker";
    addresses.insert(object.get());
  }
  EXPECT_EQ(all.size(), addresses.size());
  all.clear();
  EXPECT_EQ(before, ObjectPool<Concurrent>::liveCount());
}

// Many more chunks than a thread keeps to itself, returned on one thread,
// come back last returned first, and then the newest block goes on where it
// stopped: a thread's own chunks never change the order a single list gives.
TEST(ObjectPool, OneThreadTakesBackThousandsOfChunksInReverseOrder) {
  using pooltest::Stacked;
  constexpr int kChunks = 5000;
  std::vector<void*> taken;
  for (int i = 0; i < kChunks; ++i) taken.push_back(ObjectPool<Stacked>::malloc());
  for (void* chunk : taken) ObjectPool<Stacked>::discard(chunk);
  for (int i = kChunks - 1; i >= 0; --i) {
    void* chunk = ObjectPool<Stacked>::malloc();
    ASSERT_EQ(taken[static_cast<std::size_t>(i)], chunk) << "chunk " << i;
  }
  for (void* chunk : taken) EXPECT_TRUE(ObjectPool<Stacked>::free(::new (chunk) Stacked()));
}

// Chunks a thread returned, and those it had taken from the newest block
// without using, go back to the pool when the thread ends: another thread
// reuses them before the pool grows.
TEST(ObjectPool, ChunksKeptByAnEndedThreadAreReusedByOthers) {
  using pooltest::LeftBehind;
  const std::uint64_t before = ObjectPool<LeftBehind>::liveCount();
  const std::vector<void*> returned = std::async(std::launch::async, [] {
                                        std::vector<void*> chunks;
                                        for (int i = 0; i < 10; ++i) chunks.push_back(ObjectPool<LeftBehind>::malloc());
                                        for (void* chunk : chunks) ObjectPool<LeftBehind>::discard(chunk);
                                        return chunks;
                                      }).get();
  EXPECT_EQ(before, ObjectPool<LeftBehind>::liveCount());
  // The ended thread's ten chunks, then the rest of the block it took from
  // (up to the block's 32 chunks), before any new block.
  const std::set<void*> known(returned.begin(), returned.end());
  std::vector<void*> again;
  for (int i = 0; i < 32; ++i) again.push_back(ObjectPool<LeftBehind>::malloc());
  const char* low = static_cast<const char*>(*known.begin());
  for (std::size_t i = 0; i < again.size(); ++i) {
    if (i < returned.size()) {
      EXPECT_EQ(1u, known.count(again[i])) << "chunk " << i;
    } else {
      const char* chunk = static_cast<const char*>(again[i]);
      EXPECT_TRUE(chunk >= low && chunk < low + 32 * sizeof(LeftBehind)) << "chunk " << i << " from a new block";
    }
  }
  for (void* chunk : again) ObjectPool<LeftBehind>::discard(chunk);
  EXPECT_EQ(before, ObjectPool<LeftBehind>::liveCount());
}

// The leak report is written while the process ends, so it is watched from a
// child process whose standard output is sent to the standard error that the
// death-test machinery captures. Only this case runs in the child.
TEST(ObjectPoolDeathTest, ExitReportsEachTypeWithLiveObjectsOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto leakThenExit = [] {
    std::fflush(stdout);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    std::vector<boost::shared_ptr<pooltest::Widget>> widgets;
    for (int i = 0; i < 3; ++i) widgets.push_back(TBQ_SharedNew<pooltest::Widget>());
    widgets.pop_back();
    widgets.pop_back();
    // the one left is still held when exit runs: locals are not destroyed
    auto gadget = TBQ_SharedNew<pooltest::Gadget>();
    gadget.reset();  // every gadget returned: no line for them
    std::exit(0);
  };
  EXPECT_EXIT(leakThenExit(), ::testing::ExitedWithCode(0),
              ::testing::Eq(" memory leak for N8pooltest6WidgetE leak count is:1\n"));
}

TEST(ObjectPoolDeathTest, NoLineWhenEverythingWasReturned) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto returnAllThenExit = [] {
    std::fflush(stdout);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    auto widget = TBQ_SharedNew<pooltest::Widget>();
    auto gadget = TBQ_SharedNew<pooltest::Gadget>();
    widget.reset();
    gadget.reset();
    std::exit(0);
  };
  EXPECT_EXIT(returnAllThenExit(), ::testing::ExitedWithCode(0), ::testing::Eq(""));
}

// A plug-in and the test binary each instantiate the pool of one type; both
// must reach the same chunks and the same count.
TEST(ObjectPool, PluginAndExecutableShareOnePoolPerType) {
  boost::dll::shared_library lib(std::string(APS_TEST_PLUGIN_DIR) + "/pool_plugin.so",
                                 boost::dll::load_mode::default_mode);
  auto& make = lib.get<void(boost::shared_ptr<probe::PooledProbe>*)>("poolPluginMake");
  auto& release = lib.get<bool(probe::PooledProbe*)>("poolPluginRelease");
  auto& count = lib.get<std::uint64_t()>("poolPluginLiveCount");

  const std::uint64_t before = ObjectPool<probe::PooledProbe>::liveCount();
  EXPECT_EQ(before, count());

  boost::shared_ptr<probe::PooledProbe> fromPlugin;
  make(&fromPlugin);
  ASSERT_TRUE(fromPlugin);
  EXPECT_EQ("made by the plug-in", fromPlugin->text);
  EXPECT_EQ(before + 1, ObjectPool<probe::PooledProbe>::liveCount());
  fromPlugin.reset();  // returned by the test binary into the same pool
  EXPECT_EQ(before, count());

  void* chunk = ObjectPool<probe::PooledProbe>::malloc();
  auto* ours = ::new (chunk) probe::PooledProbe();
  EXPECT_EQ(before + 1, count());
  EXPECT_TRUE(release(ours));  // the plug-in recognises the chunk as its pool's
  EXPECT_EQ(before, ObjectPool<probe::PooledProbe>::liveCount());
}

}  // namespace
