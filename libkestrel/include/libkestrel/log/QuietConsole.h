#pragma once

#include <atomic>

#include "libkestrel/utility/Singleton.h"

namespace libkestrel {

// Keeps log lines below WARN off the console while one lives: a run inside
// another module's run says nothing on the console of its own (its bar is
// not drawn either), but every line it logs still reaches the log files.
// The console appenders of the root logger that `InitRootLogger` sets up,
// from the built-in configuration or from "log.conf", consult it through a
// filter; other appenders never do. WARN and above always reach the console.
//
// Process-wide, in a function-local static of an inline template, so every
// copy of the framework counts the same scopes: a count, changed by the
// thread that runs the quiet work and read by whichever thread logs. While
// one lives, lines below WARN of every thread stay off the console.
class QuietConsole {
 public:
  QuietConsole() { ++scopes(); }
  ~QuietConsole() { --scopes(); }
  QuietConsole(const QuietConsole&) = delete;
  QuietConsole& operator=(const QuietConsole&) = delete;

  static bool active() { return scopes().load() > 0; }

 private:
  struct Scopes {
    std::atomic<int> count{0};
  };
  static std::atomic<int>& scopes() { return Singleton<Scopes>::instance().count; }
};

}  // namespace libkestrel
