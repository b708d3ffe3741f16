#include <optional>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "libkestrel/log/Log.h"
#include "testsupport/RootLoggerGuard.h"
#include "testsupport/TempDirTest.h"

namespace {

namespace fs = boost::filesystem;

// Logging set-up changes the process-wide root logger; each test gets it back
// as it found it, and its files live in the test's own directory.
class LogSetup : public testsupport::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    logger_.emplace();
  }
  void TearDown() override {
    logger_.reset();
    TempDirTest::TearDown();
  }

  static size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) {
      ++n;
    }
    return n;
  }

 private:
  std::optional<testsupport::RootLoggerGuard> logger_;
};

const char kDefaultWarning[] = "No log.conf, this is default log conf by hard code!";

TEST_F(LogSetup, WithoutLogConfTheDefaultWritesConsoleLogAndErrorLog) {
  writeFile("log.txt", "earlier run\n");
  ::testing::internal::CaptureStdout();
  InitRootLogger("./log.conf");
  LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), "an info line");
  LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), "an error line");
  const std::string console = ::testing::internal::GetCapturedStdout();

  EXPECT_EQ(0u, console.find("WARNING: can not found log.conf\n")) << console;
  EXPECT_EQ(1u, count(console, kDefaultWarning));
  EXPECT_EQ(1u, count(console, "an info line"));
  EXPECT_EQ(1u, count(console, "an error line"));

  const std::string log = readFile("log.txt");
  EXPECT_EQ(0u, log.find("earlier run\n")) << "log.txt is appended to";
  EXPECT_EQ(1u, count(log, kDefaultWarning));
  EXPECT_EQ(1u, count(log, "an info line"));
  EXPECT_EQ(1u, count(log, "an error line"));

  const std::string errors = readFile("error_log.txt");
  EXPECT_EQ(1u, count(errors, kDefaultWarning));
  EXPECT_EQ(0u, count(errors, "an info line"));
  EXPECT_EQ(1u, count(errors, "an error line"));

  // the default layout: pid, date and time, two blanks, padded level, message, file and line
  const size_t at = log.find(kDefaultWarning);
  const size_t lineStart = log.rfind('\n', at) + 1;
  const std::string warnLine = log.substr(lineStart, log.find('\n', at) - lineStart);
  EXPECT_THAT(warnLine,
              ::testing::MatchesRegex(std::to_string(::getpid()) +
                                      " [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}  WARN  - "
                                      "No log.conf, this is default log conf by hard code! "
                                      "\\[Log.cpp:[0-9]+\\]"));
}

TEST_F(LogSetup, APresentLogConfIsUsedInsteadOfTheDefault) {
  writeFile("log.conf",
            "log4cplus.rootLogger=DEBUG, F\n"
            "log4cplus.appender.F=log4cplus::FileAppender\n"
            "log4cplus.appender.F.File=custom.log\n"
            "log4cplus.appender.F.layout=log4cplus::PatternLayout\n"
            "log4cplus.appender.F.layout.ConversionPattern=CUSTOM %p %m%n\n");
  ::testing::internal::CaptureStdout();
  InitRootLogger("./log.conf");
  LOG4CPLUS_DEBUG(log4cplus::Logger::getRoot(), "a debug line");
  const std::string console = ::testing::internal::GetCapturedStdout();

  EXPECT_EQ(std::string::npos, console.find("WARNING: can not found log.conf"));
  EXPECT_NE(std::string::npos, readFile("custom.log").find("CUSTOM DEBUG a debug line\n"));
  EXPECT_FALSE(fs::exists("log.txt"));
  EXPECT_FALSE(fs::exists("error_log.txt"));
}

std::vector<std::string>& calls() {
  static std::vector<std::string> list;
  return list;
}

TEST_F(LogSetup, HandlersRunInRegistrationOrderOnceLoggingIsReady) {
  calls().clear();
  const boost::function<void()> a = [] { calls().push_back("a"); };
  const boost::function<void()> b = [] {
    // logging is configured when the handlers run
    calls().push_back(log4cplus::Logger::getRoot().getAllAppenders().empty() ? "b without appenders" : "b");
  };
  // A handler may register another one while the handlers run; it runs too.
  const boost::function<void()> c = [] {
    calls().push_back("c");
    static bool registered = false;
    if (!registered) {
      registered = true;
      registerLogInitedHandler([] { calls().push_back("d"); });
    }
  };
  registerLogInitedHandler(a);
  registerLogInitedHandler(b);
  registerLogInitedHandler(a);
  registerLogInitedHandler(c);
  unRegisterLogInitedHandler(a);
  EXPECT_TRUE(calls().empty()) << "registering runs nothing";

  log4cplus::Logger::getRoot().removeAllAppenders();
  ::testing::internal::CaptureStdout();
  InitRootLogger("./log.conf");
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ((std::vector<std::string>{"a", "b", "a", "c", "d"}), calls());
}

TEST(SerialNum, CountsPerName) {
  const std::string a = "serial-test-a", b = "serial-test-b";
  EXPECT_EQ(0u, libkestrel::getSerialNum(a));
  EXPECT_EQ(1u, libkestrel::getSerialNum(a));
  EXPECT_EQ(0u, libkestrel::getSerialNum(b));
  EXPECT_EQ(2u, libkestrel::getSerialNum(a));
}

}  // namespace
