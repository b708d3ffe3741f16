#include "libkestrel/log/WholeMessageLog.h"

#include <log4cplus/spi/loggingevent.h>

namespace libkestrel {

namespace {

// An event that receives its message by swap; the base class keeps the text
// in a protected member and offers only copying setters.
class SwappedMessageEvent : public log4cplus::spi::InternalLoggingEvent {
 public:
  SwappedMessageEvent(const log4cplus::Logger& logger, log4cplus::LogLevel level, std::string& text,
                      const char* file, int line, const char* function)
      : InternalLoggingEvent(logger.getName(), level, std::string(), file, line, function) {
    message.swap(text);
  }
};

}  // namespace

void logWholeMessage(const log4cplus::Logger& logger, log4cplus::LogLevel level, std::string& message,
                     const char* file, int line, const char* function) {
  if (!logger.isEnabledFor(level)) return;
  SwappedMessageEvent event(logger, level, message, file, line, function);
  logger.forcedLog(event);
}

}  // namespace libkestrel
