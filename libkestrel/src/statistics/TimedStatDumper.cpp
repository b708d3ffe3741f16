#include "libkestrel/statistics/TimedStatDumper.h"

#include <cstdlib>
#include <exception>
#include <stdexcept>

#include <boost/filesystem/operations.hpp>
#include <json/value.h>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "libkestrel/statistics/StatisticsContainer.h"
#include "libkestrel/utility/FileUtility.h"

namespace libkestrel {

namespace {

bool envVarSet() { return std::getenv(TimedStatDumper::kEnvVar) != nullptr; }

}  // namespace

TimedStatDumper::TimedStatDumper(StatisticsContainer* container, const std::string& fileName)
    : Poco::Timer(5000, 30000), container_(container), fileName_(fileName) {
  if (container_ == nullptr) {
    throw std::invalid_argument("TimedStatDumper: no statistics container to dump into " + fileName);
  }
  utility::adjustFileName(fileName_);
  if (envVarSet()) {
    start(Poco::TimerCallback<TimedStatDumper>(*this, &TimedStatDumper::onTimer));
    timerStarted_ = true;
  }
}

TimedStatDumper::~TimedStatDumper() {
  // Stop whatever the variable says now: it may have been removed since the
  // timer started, and a callback must never run on a half-destroyed
  // object. Stopping a timer that never started does nothing.
  stop();
  try {
    dump();
  } catch (const std::exception& e) {
    LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(),
                    "final statistics dump to " << fileName_ << " failed: " << e.what());
  } catch (...) {
    LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), "final statistics dump to " << fileName_ << " failed");
  }
}

void TimedStatDumper::dump() {
  boost::mutex::scoped_lock lock(dumpMutex_);
  const std::string written =
      CommonStatistics::dumpToFile(fileName_ + ".writing", container_->toJsonValue4Bind());
  // rename() replaces the target atomically: a reader sees the old file or
  // the new one, never a missing or partial one.
  boost::system::error_code error;
  if (boost::filesystem::exists(written, error)) {
    boost::filesystem::rename(written, fileName_, error);
    if (error) {
      LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(),
                      "can not move " << written << " to " << fileName_ << ": " << error.message());
    }
  }
}

void TimedStatDumper::onTimer(Poco::Timer&) {
  // The timer thread has no caller to report to: log and try again on the
  // next tick.
  try {
    dump();
  } catch (const std::exception& e) {
    LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(),
                    "timed statistics dump to " << fileName_ << " failed: " << e.what());
  } catch (...) {
    LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), "timed statistics dump to " << fileName_ << " failed");
  }
}

}  // namespace libkestrel
