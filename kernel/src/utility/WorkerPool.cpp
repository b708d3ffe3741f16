/*
 * Hands out the shared thread pool singleton and explicitly instantiates its instance() here.
 */
#include "kernel/utility/WorkerPool.h"

namespace aps {

libkestrel::ThreadPool& workerPool() { return Singleton<libkestrel::ThreadPool>::instance(); }

}  // namespace aps

template libkestrel::ThreadPool& aps::Singleton<libkestrel::ThreadPool>::instance<>();
