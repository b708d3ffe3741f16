#pragma once

#include "kernel/utility/Singleton.h"
#include "libkestrel/utility/ThreadPool.h"

namespace aps {

// The process-wide worker pool: `aps::Singleton<libkestrel::ThreadPool>`,
// one worker per hardware thread (at least one), started on first use and
// kept until exit. The kernel owns the one instance, so the executable, the
// algorithm library and every plug-in that ask for it share its workers
// instead of each starting a set of their own.
libkestrel::ThreadPool& workerPool();

}  // namespace aps

extern template libkestrel::ThreadPool& aps::Singleton<libkestrel::ThreadPool>::instance<>();
