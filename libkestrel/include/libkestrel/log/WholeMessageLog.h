#pragma once

#include <string>

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

namespace libkestrel {

// Logs `message` as one event at `level` on `logger`, taking the text over
// instead of copying it: the message is left empty (and left alone when the
// logger is not enabled for the level). A run's summary lines
// reach megabytes on large plants, and the logging macros copy the text into
// a per-thread event that keeps it for the rest of the run, next to the
// caller's own copy at the run's memory peak. The event is the one the
// macros would send (same logger, level, file, line and function), so every
// appender writes the same line; like the macros, it checks the level first.
void logWholeMessage(const log4cplus::Logger& logger, log4cplus::LogLevel level, std::string& message,
                     const char* file, int line, const char* function);

}  // namespace libkestrel
