#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/function.hpp>

// Logging set-up of a process. Every library registers a callback for the
// moment logging is ready (its version banner); the executable calls
// InitRootLogger once, early in main.

// Configures the root logger from the log4cplus property file at `path`, or
// installs the built-in default when it cannot be opened; then gives every
// console appender of the root logger the filter of `libkestrel::QuietConsole`
// and runs every registered callback in registration order.
void InitRootLogger(std::string path);

// The built-in configuration: console (standard output), "log.txt" and
// "error_log.txt" (WARN and above), root level INFO.
void doDefaultInit();

void registerLogInitedHandler(boost::function<void()> const& handler);
// Handlers are never removed; kept for symmetry with registration.
void unRegisterLogInitedHandler(boost::function<void()> const& handler);
std::vector<boost::function<void()>>& getLogCallbackHandlers();

namespace libkestrel {

// The default layout of every appender the built-in configuration creates.
// A constant of the header, not an exported variable: this library is
// compiled into several shared objects, which must not each define it.
constexpr const char kDefaultLogPattern[] = "%i %D{%Y-%m-%d %H:%M:%S}  %-5p - %m [%b:%L]%n";

// Next serial number for `name`: 0 on the first call, then 1, 2, ...
uint64_t getSerialNum(std::string const& name);

}  // namespace libkestrel
