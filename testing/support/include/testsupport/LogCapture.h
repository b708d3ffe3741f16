#pragma once

#include <log4cplus/appender.h>

#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

// Records every event that reaches the root logger while it is alive, so a
// test can assert on the texts and levels the code under test logged. It
// lowers the root logger to ALL for its lifetime and restores it afterwards.
class LogCapture {
 public:
  struct Record {
    int level;  // log4cplus::LogLevel
    std::string message;
    // Where the event says it was logged.
    std::string file;
    int line = 0;
    std::string function;
  };

  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<Record> records() const;
  // All messages, one per line.
  std::string text() const;
  bool contains(const std::string& fragment) const;
  bool contains(int level, const std::string& fragment) const;
  void clear();

 private:
  class Appender;
  log4cplus::SharedAppenderPtr appender_;
  int previousLevel_;
};

}  // namespace testsupport
