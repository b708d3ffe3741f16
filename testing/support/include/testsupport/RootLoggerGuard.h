#pragma once

#include <log4cplus/logger.h>

namespace testsupport {

// Saves the root logger's appenders and level and puts them back when it
// goes out of scope, for tests that reconfigure logging.
class RootLoggerGuard {
 public:
  RootLoggerGuard()
      : root_(log4cplus::Logger::getRoot()),
        appenders_(root_.getAllAppenders()),
        level_(root_.getLogLevel()) {}
  ~RootLoggerGuard() {
    root_.removeAllAppenders();
    for (auto& appender : appenders_) {
      root_.addAppender(appender);
    }
    root_.setLogLevel(level_);
  }
  RootLoggerGuard(const RootLoggerGuard&) = delete;
  RootLoggerGuard& operator=(const RootLoggerGuard&) = delete;

 private:
  log4cplus::Logger root_;
  log4cplus::SharedAppenderPtrList appenders_;
  log4cplus::LogLevel level_;
};

}  // namespace testsupport
