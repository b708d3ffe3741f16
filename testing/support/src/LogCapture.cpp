/*
 * Hooks an in-memory appender onto the log4cplus root logger for the object's lifetime, so tests
 * can query what was logged. Construction opens the root to all levels and destruction undoes both
 * changes. Queries read a copy taken under the appender's mutex, so other threads may keep logging
 * meanwhile.
 */
#include "testsupport/LogCapture.h"

#include <log4cplus/logger.h>
#include <log4cplus/spi/loggingevent.h>

namespace testsupport {

class LogCapture::Appender : public log4cplus::Appender {
 public:
  // destructorImpl() calls the virtual close(), so it must run here, while the derived part still
  // exists.
  ~Appender() override { destructorImpl(); }
  void close() override {}

  std::vector<Record> snapshot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return records_;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    records_.clear();
  }

 protected:
  void append(const log4cplus::spi::InternalLoggingEvent& event) override {
    std::lock_guard<std::mutex> lock(mutex_);
    records_.push_back({event.getLogLevel(), event.getMessage(), event.getFile(), event.getLine(),
                        event.getFunction()});
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Record> records_;
};

LogCapture::LogCapture() : appender_(new Appender) {
  appender_->setName(LOG4CPLUS_TEXT("testsupport-capture"));
  auto root = log4cplus::Logger::getRoot();
  // Saved before the overwrite below; overlapping captures must end in reverse order, or the wrong
  // level is restored.
  previousLevel_ = root.getLogLevel();
  root.setLogLevel(log4cplus::ALL_LOG_LEVEL);
  root.addAppender(appender_);
}

LogCapture::~LogCapture() {
  auto root = log4cplus::Logger::getRoot();
  root.removeAppender(appender_);
  root.setLogLevel(previousLevel_);
}

std::vector<LogCapture::Record> LogCapture::records() const {
  return static_cast<Appender*>(appender_.get())->snapshot();
}

std::string LogCapture::text() const {
  std::string out;
  for (const auto& r : records()) out += r.message + "\n";
  return out;
}

bool LogCapture::contains(const std::string& fragment) const {
  for (const auto& r : records())
    if (r.message.find(fragment) != std::string::npos) return true;
  return false;
}

// The level must match exactly: asking for WARN does not find an ERROR event.
bool LogCapture::contains(int level, const std::string& fragment) const {
  for (const auto& r : records())
    if (r.level == level && r.message.find(fragment) != std::string::npos) return true;
  return false;
}

void LogCapture::clear() { static_cast<Appender*>(appender_.get())->clear(); }

}  // namespace testsupport
