/*
 * Configures the log4cplus root logger from a properties file, or from built-in defaults when that
 * file cannot be opened, then runs the registered callbacks in order of registration. A callback
 * therefore has to be registered before InitRootLogger reaches its final loop. Whichever way the
 * appenders were made, those of the root that write to the console get a filter that mutes them
 * while QuietConsole is active. The per-name serial counter is independent of all this.
 */
#include "libkestrel/log/Log.h"

#include <sys/stat.h>

#include <cstdio>
#include <stdexcept>
#include <fstream>
#include <map>
#include <mutex>

#include <log4cplus/configurator.h>
#include <log4cplus/consoleappender.h>
#include <log4cplus/fileappender.h>
#include <log4cplus/layout.h>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>
#include <log4cplus/spi/loggingevent.h>

#include "libkestrel/log/QuietConsole.h"
#include "objweave/JsonFile.h"

namespace libkestrel {

uint64_t getSerialNum(std::string const& name) {
  static std::mutex mutex;
  static std::map<std::string, uint64_t> name_serial_num;
  std::lock_guard<std::mutex> lock(mutex);
  auto found = name_serial_num.find(name);
  if (found == name_serial_num.end()) {
    name_serial_num.emplace(name, 0);
    return 0;
  }
  // The stored number is the last one handed out, hence the increment before returning: three
  // calls with the same name give 0, 1, 2, while another name starts at 0 again.
  return ++found->second;
}

}  // namespace libkestrel

namespace {

log4cplus::SharedAppenderPtr withDefaultLayout(log4cplus::SharedAppenderPtr appender) {
  appender->setLayout(std::unique_ptr<log4cplus::Layout>(
      new log4cplus::PatternLayout(LOG4CPLUS_TEXT(libkestrel::kDefaultLogPattern))));
  return appender;
}

// Asked for each event, so a change of QuietConsole takes effect without reconfiguring. NEUTRAL
// leaves the decision to any later filter; warnings and errors are never denied here.
log4cplus::spi::FilterResult quietConsoleFilter(const log4cplus::spi::InternalLoggingEvent& event) {
  if (event.getLogLevel() < log4cplus::WARN_LOG_LEVEL && libkestrel::QuietConsole::active()) return log4cplus::spi::DENY;
  return log4cplus::spi::NEUTRAL;
}

log4cplus::SharedAppenderPtr appendingFile(const char* name) {
  // append, immediate flush, no directory creation
  return withDefaultLayout(log4cplus::SharedAppenderPtr(
      new log4cplus::FileAppender(LOG4CPLUS_TEXT(name), std::ios_base::app, true, false)));
}

}  // namespace

std::vector<boost::function<void()>>& getLogCallbackHandlers() {
  // Built on first use, so static initialisers in other source files can register handlers
  // whatever order they run in.
  static std::vector<boost::function<void()>> handlers;
  return handlers;
}

void registerLogInitedHandler(boost::function<void()> const& handler) {
  getLogCallbackHandlers().push_back(handler);
}

void unRegisterLogInitedHandler(boost::function<void()> const&) {}

void doDefaultInit() {
  log4cplus::Logger root = log4cplus::Logger::getRoot();

  log4cplus::SharedAppenderPtr console(new log4cplus::ConsoleAppender(false, true));
  root.addAppender(withDefaultLayout(console));

  root.addAppender(appendingFile("log.txt"));

  log4cplus::SharedAppenderPtr errors = appendingFile("error_log.txt");
  // The threshold belongs to this appender alone: log.txt still receives everything from INFO up,
  // error_log.txt only WARN and above.
  errors->setThreshold(log4cplus::WARN_LOG_LEVEL);
  root.addAppender(errors);

  root.setLogLevel(log4cplus::INFO_LOG_LEVEL);
}

void InitRootLogger(std::string path) {
  // Anything but a regular file is refused before it is opened: the
  // configurator would wait for ever on a named pipe and read a device
  // without end. Logging then takes the default, so the refusal is logged.
  struct stat status;
  // A path that stat cannot examine passes this test and is left to the probe below, which falls
  // back to the defaults if it cannot open it.
  if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    doDefaultInit();
    const std::string text = path + ": not a regular file (" + objweave::JsonFile::kindOf(status.st_mode) +
                             "), logging is not configured from it";
    LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), text);
    throw std::runtime_error(text);
  }
  std::ifstream probe(path.c_str());
  if (!probe) {
    std::puts("WARNING: can not found log.conf");
    doDefaultInit();
    LOG4CPLUS_WARN_FMT(log4cplus::Logger::getRoot(),
                       LOG4CPLUS_TEXT("No log.conf, this is default log conf by hard code!"));
  } else {
    probe.close();
    log4cplus::PropertyConfigurator::doConfigure(LOG4CPLUS_TEXT(path),
                                                 log4cplus::Logger::getDefaultHierarchy(), 0);
  }
  // Runs after both branches, so console appenders named in the configuration file are covered
  // too; other appenders keep the full log.
  for (const log4cplus::SharedAppenderPtr& appender : log4cplus::Logger::getRoot().getAllAppenders()) {
    if (dynamic_cast<log4cplus::ConsoleAppender*>(appender.get())) appender->addFilter(quietConsoleFilter);
  }
  // By position, reading the size each time: a handler may register another
  // one, which then runs too, and growing the list must not invalidate the walk.
  std::vector<boost::function<void()>>& handlers = getLogCallbackHandlers();
  for (std::size_t i = 0; i < handlers.size(); ++i) {
    // Called through a copy, because a handler that registers another may make the vector
    // reallocate and destroy the element being run.
    const boost::function<void()> handler = handlers[i];
    handler();
  }
}
