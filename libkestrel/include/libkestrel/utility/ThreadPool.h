#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <queue>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <vector>

#include "libkestrel/utility/Singleton.h"

namespace libkestrel {

// A fixed set of worker threads that start committed callables in commit
// order and hand back a future for each. Workers are started once and kept, so
// a task costs no thread creation; an exception thrown by a task travels
// through its future and the worker goes on. Destroying the pool lets running
// tasks finish; a worker that wakes to the stop while tasks are queued runs
// one more before it ends, and the tasks left in the queue are dropped (their
// futures report a broken promise).
class ThreadPool : public Singleton<ThreadPool> {
 public:
  explicit ThreadPool(unsigned workers = std::thread::hardware_concurrency());
  virtual ~ThreadPool();

  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // Queues f(args...) and returns the future of its result. Throws
  // std::runtime_error "commit on ThreadPool is stopped." once the pool stops.
  template <class F, class... Args>
  std::future<std::invoke_result_t<F, Args...>> commit(F&& f, Args&&... args);

  // Returns when nothing is queued and every worker is idle, or the pool stopped.
  void waitAll();

 private:
  void workerLoop();

  std::vector<std::thread> workers_;
  std::queue<std::function<void()>> tasks_;
  std::mutex queueMutex_;
  std::condition_variable queueCondition_;
  std::atomic<bool> stop_{false};
  // Changed under queueMutex_ when a worker takes a task, so that an empty
  // queue seen under that mutex never hides a task about to start.
  std::atomic<int> idle_{0};
  int workerCount_ = 0;
  std::mutex waitMutex_;
  std::condition_variable idleCondition_;
};

inline ThreadPool::ThreadPool(unsigned workers) {
  if (workers == 0) {
    workers = 1;
  }
  workerCount_ = static_cast<int>(workers);
  idle_ = workerCount_;
  workers_.reserve(workers);
  for (unsigned i = 0; i < workers; ++i) {
    workers_.emplace_back([this] { workerLoop(); });
  }
}

inline ThreadPool::~ThreadPool() {
  {
    // under the queue mutex, so no worker misses the wake-up between its test and its wait
    std::lock_guard<std::mutex> lock(queueMutex_);
    stop_ = true;
  }
  queueCondition_.notify_all();
  { std::lock_guard<std::mutex> lock(waitMutex_); }
  idleCondition_.notify_all();
  for (std::thread& worker : workers_) {
    if (worker.joinable()) {
      worker.join();
    }
  }
}

template <class F, class... Args>
std::future<std::invoke_result_t<F, Args...>> ThreadPool::commit(F&& f, Args&&... args) {
  using R = std::invoke_result_t<F, Args...>;
  if (stop_) {
    throw std::runtime_error("commit on ThreadPool is stopped.");
  }
  auto task =
      std::make_shared<std::packaged_task<R()>>(std::bind(std::forward<F>(f), std::forward<Args>(args)...));
  std::future<R> result = task->get_future();
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    if (stop_) {
      throw std::runtime_error("commit on ThreadPool is stopped.");
    }
    tasks_.emplace([task] { (*task)(); });
  }
  queueCondition_.notify_one();
  return result;
}

inline void ThreadPool::waitAll() {
  std::unique_lock<std::mutex> lock(waitMutex_);
  idleCondition_.wait(lock, [this] {
    if (stop_) {
      return true;
    }
    std::lock_guard<std::mutex> queueLock(queueMutex_);
    return tasks_.empty() && idle_ == workerCount_;
  });
}

inline void ThreadPool::workerLoop() {
  while (!stop_) {
    std::function<void()> task;
    {
      std::unique_lock<std::mutex> lock(queueMutex_);
      queueCondition_.wait(lock, [this] { return stop_ || !tasks_.empty(); });
      if (stop_ && tasks_.empty()) {
        return;
      }
      task = std::move(tasks_.front());
      tasks_.pop();
      --idle_;
    }
    task();  // a packaged task: whatever it throws goes to its future
    task = nullptr;
    if (++idle_ == workerCount_) {
      std::lock_guard<std::mutex> lock(waitMutex_);
      idleCondition_.notify_all();
    }
  }
}

}  // namespace libkestrel
