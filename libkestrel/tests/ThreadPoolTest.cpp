/*
 * Exercises a thread pool whose commit method queues a callable and returns a future for its
 * result. The tests follow a task through normal completion, an exception that reaches the caller
 * through the future, tasks that commit further tasks, and destruction of the pool with work still
 * queued. Results are read through futures or after waitAll, so no test depends on sleeping.
 */
#include <atomic>
#include <future>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "libkestrel/utility/ThreadPool.h"
#include "testsupport/Thrown.h"

namespace {

using libkestrel::ThreadPool;

TEST(ThreadPool, DeliversResultsThroughFutures) {
  ThreadPool pool(4);
  std::vector<std::future<int>> squares;
  for (int i = 0; i < 100; ++i) {
    squares.push_back(pool.commit([](int v) { return v * v; }, i));
  }
  long sum = 0;
  for (auto& f : squares) {
    sum += f.get();
  }
  // The sum of the squares from 0 to 99 is 99*100*199/6 = 328350.
  EXPECT_EQ(328350, sum);

  std::future<std::string> joined = pool.commit([](std::string a, const std::string& b) { return a + b; },
                                                std::string("plan"), std::string("ned"));
  EXPECT_EQ("planned", joined.get());
}

TEST(ThreadPool, ZeroWorkersMeansOne) {
  ThreadPool pool(0);
  std::vector<std::future<std::thread::id>> ids;
  for (int i = 0; i < 8; ++i) {
    ids.push_back(pool.commit([] { return std::this_thread::get_id(); }));
  }
  std::set<std::thread::id> distinct;
  for (auto& id : ids) {
    distinct.insert(id.get());
  }
  EXPECT_EQ(1u, distinct.size());
}

TEST(ThreadPool, AThrowingTaskRethrowsFromGetAndThePoolKeepsWorking) {
  ThreadPool pool(1);
  std::future<int> failing = pool.commit([]() -> int { throw std::invalid_argument("bad operation id"); });
  const testsupport::Thrown thrown = testsupport::thrownBy([&] { failing.get(); });
  EXPECT_EQ("std::invalid_argument", thrown.type);
  EXPECT_EQ("bad operation id", thrown.what);
  // The pool has a single worker, so this result arrives only if that thread survived the
  // exception.
  EXPECT_EQ(7, pool.commit([] { return 7; }).get());
}

TEST(ThreadPool, WaitAllWaitsForTasksCommittedByTasks) {
  ThreadPool pool(2);
  pool.waitAll();  // idle pool: returns at once

  std::atomic<int> done{0};
  for (int i = 0; i < 20; ++i) {
    pool.commit([&pool, &done] {
      // The inner task is committed before the outer one ends, so the pool is never idle in
      // between and waitAll covers 20 outer plus 20 inner tasks.
      pool.commit([&done] { ++done; });
      ++done;
    });
  }
  pool.waitAll();
  EXPECT_EQ(40, done.load());
}

TEST(ThreadPool, CommitAfterStopFailsAndQueuedTasksAreDropped) {
  auto* pool = new ThreadPool(1);
  std::promise<void> started;
  // the running task keeps committing until the destructor's stop shows
  std::future<std::string> running = pool->commit([pool, &started] {
    started.set_value();
    for (;;) {
      try {
        pool->commit([] {});
      } catch (const std::runtime_error& e) {
        return std::string(e.what());
      }
      std::this_thread::yield();
    }
  });
  // The only worker is busy with the looping task until the pool stops, so this task is still
  // queued at that point.
  std::future<int> queued = pool->commit([] { return 1; });
  // Without this wait the looping task itself might still be queued and be dropped.
  started.get_future().wait();

  // Deletion runs on its own thread so that this one can read the running task's result meanwhile.
  std::thread destroyer([pool] { delete pool; });
  EXPECT_EQ("commit on ThreadPool is stopped.", running.get()) << "the running task finishes";
  destroyer.join();
  const testsupport::Thrown dropped = testsupport::thrownBy([&] { queued.get(); });
  const auto* error = dropped.as<std::future_error>();
  ASSERT_NE(nullptr, error) << "a dropped task delivered a result";
  // Destroying a task that never ran breaks its promise, so get() throws instead of blocking
  // forever.
  EXPECT_EQ(std::future_errc::broken_promise, error->code());
}

TEST(ThreadPool, TheProcessWidePoolIsOneObject) {
  ThreadPool& pool = libkestrel::Singleton<ThreadPool>::instance();
  EXPECT_EQ(&pool, &ThreadPool::instance());
  EXPECT_EQ(3, pool.commit([] { return 3; }).get());
}

}  // namespace
