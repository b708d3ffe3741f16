/*
 * Runs the logging set-up for real and checks what reaches the console, captured from standard
 * output, and the log files in the test's directory. InitRootLogger either follows ./log.conf or,
 * without one, builds default appenders for the console, log.txt and error_log.txt, and it runs
 * the registered handlers once logging works. The root logger is shared by the whole process, so
 * the fixture guards it around each test. Exact counts of a line reveal both a lost line and one
 * written twice by a leftover appender.
 */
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
#include "libkestrel/log/QuietConsole.h"
#include "libkestrel/log/WholeMessageLog.h"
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
    // The guard is built once the directory exists and dropped before the directory goes.
    // std::optional gives that control, where a plain member would live from the fixture's
    // constructor to its destructor.
    logger_.emplace();
  }
  void TearDown() override {
    logger_.reset();
    TempDirTest::TearDown();
  }

  static size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    // Moves on by one character per hit, so overlapping matches count too: "aa" is found twice in
    // "aaa".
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
  // The default warning has level WARN and gets in, the info line does not, so the threshold of
  // this file lies above INFO and no higher than WARN.
  EXPECT_EQ(1u, count(errors, kDefaultWarning));
  EXPECT_EQ(0u, count(errors, "an info line"));
  EXPECT_EQ(1u, count(errors, "an error line"));

  // the default layout: pid, date and time, two blanks, padded level, message, file and line
  const size_t at = log.find(kDefaultWarning);
  // If the line were the first in the file, rfind would return npos, and npos + 1 wraps to 0,
  // again the right start. MatchesRegex has to match the whole line, so nothing may follow the
  // closing bracket.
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

// A run inside another module's run keeps its lines below WARN off every
// console appender the set-up made, built in or configured; the files keep
// every line, and the console speaks again when the quiet scope ends.
TEST_F(LogSetup, AQuietConsoleKeepsLinesBelowWarnOffTheConsoleAndInTheFiles) {
  struct Row {
    const char* scene;
    const char* conf;  // null: no log.conf
    const char* file;
  };
  const Row rows[] = {
      {"built-in configuration", nullptr, "log.txt"},
      {"log.conf with a console appender", "log4cplus.rootLogger=INFO, C, F\n"
                                           "log4cplus.appender.C=log4cplus::ConsoleAppender\n"
                                           "log4cplus.appender.C.layout=log4cplus::PatternLayout\n"
                                           "log4cplus.appender.C.layout.ConversionPattern=%p %m%n\n"
                                           "log4cplus.appender.F=log4cplus::FileAppender\n"
                                           "log4cplus.appender.F.File=custom.log\n"
                                           "log4cplus.appender.F.layout=log4cplus::PatternLayout\n"
                                           "log4cplus.appender.F.layout.ConversionPattern=%p %m%n\n",
       "custom.log"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.scene);
    // No row deletes log.conf, so the row without one has to come first; placed later, it would
    // pick up the file of the row before.
    if (row.conf) writeFile("log.conf", row.conf);
    log4cplus::Logger root = log4cplus::Logger::getRoot();
    // Appenders left from the previous row could write a line a second time and break the counts
    // of one below.
    root.removeAllAppenders();
    ::testing::internal::CaptureStdout();
    InitRootLogger("./log.conf");
    LOG4CPLUS_INFO(root, "said before");
    {
      const libkestrel::QuietConsole quiet;
      EXPECT_TRUE(libkestrel::QuietConsole::active());
      LOG4CPLUS_INFO(root, "info of a nested run");
      LOG4CPLUS_WARN(root, "warning of a nested run");
    }
    EXPECT_FALSE(libkestrel::QuietConsole::active());
    LOG4CPLUS_INFO(root, "said after");
    const std::string console = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(0u, count(console, "info of a nested run")) << console;
    for (const char* kept : {"said before", "warning of a nested run", "said after"}) {
      EXPECT_EQ(1u, count(console, kept)) << kept << "\n" << console;
    }
    const std::string file = readFile(row.file);
    for (const char* kept : {"said before", "info of a nested run", "warning of a nested run", "said after"}) {
      EXPECT_EQ(1u, count(file, kept)) << kept << "\n" << file;
    }
  }
  log4cplus::Logger::getRoot().removeAllAppenders();
}

std::vector<std::string>& calls() {
  // Lives until the process ends, so handlers that outlast their test still have a list to write
  // to.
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
    // Lets c register d once only; otherwise each further run of c would add another d.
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

  // With no appender left, b reports a plain "b" only if InitRootLogger has put appenders in place
  // before calling it.
  log4cplus::Logger::getRoot().removeAllAppenders();
  ::testing::internal::CaptureStdout();
  InitRootLogger("./log.conf");
  ::testing::internal::GetCapturedStdout();
  // The first four entries are the registrations in their order, and d, registered by c during the
  // run, comes last. Both entries of a are expected, the call to unRegisterLogInitedHandler
  // notwithstanding.
  EXPECT_EQ((std::vector<std::string>{"a", "b", "a", "c", "d"}), calls());
}

// The summary line the solver hands over whole must come out as the logging
// macro writes it: same layout, file and line, level threshold and all.
TEST_F(LogSetup, AWholeMessageIsWrittenAsTheMacroWritesItAndTakenOver) {
  ::testing::internal::CaptureStdout();
  InitRootLogger("./log.conf");
  const log4cplus::Logger root = log4cplus::Logger::getRoot();
  const std::string text = "operation:A,false, priority:0 index:1\noperation:B,true, priority:2 index:2\n";
  std::string taken = text;
  // logWholeMessage empties the string it writes, so each call gets its own copy and text stays
  // whole for the comparisons. The macro and the first call share one source line because the
  // layout prints the line number; on two lines the entries would differ.
  std::string skipped = text;
  // clang-format off
  LOG4CPLUS_INFO_STR(root, text); libkestrel::logWholeMessage(root, log4cplus::INFO_LOG_LEVEL, taken, LOG4CPLUS_MACRO_FILE(), __LINE__, LOG4CPLUS_MACRO_FUNCTION());  // NOLINT
  // clang-format on
  libkestrel::logWholeMessage(root, log4cplus::DEBUG_LOG_LEVEL, skipped, LOG4CPLUS_MACRO_FILE(), __LINE__,
                              LOG4CPLUS_MACRO_FUNCTION());
  const std::string console = ::testing::internal::GetCapturedStdout();

  EXPECT_TRUE(taken.empty()) << "the text moves into the event";
  EXPECT_EQ(skipped, text) << "below the logger's level nothing is taken";
  // Without the time stamps, the two entries are the same bytes.
  const std::string log = readFile("log.txt");
  const size_t firstText = log.find(text);
  const size_t secondText = log.find(text, firstText + 1);
  ASSERT_NE(std::string::npos, secondText) << log;
  // The message itself holds newlines, so an entry starts after the last newline before its text,
  // and its closing file and line stand on a later line. The distance between the two starts is
  // therefore the length of the whole first entry.
  const size_t first = log.rfind('\n', firstText) + 1;
  const size_t second = log.rfind('\n', secondText) + 1;
  const size_t length = second - first;
  // Cuts everything before the two blanks and the level, pid and time included, because the clock
  // may move on between the two calls.
  const auto undated = [](std::string entry) { return entry.erase(0, entry.find("  INFO")); };
  EXPECT_EQ(undated(log.substr(first, length)), undated(log.substr(second, length)));
  EXPECT_EQ(log.size(), second + length) << "one entry each, nothing below the level";
  EXPECT_EQ(2u, count(console, text));
  EXPECT_EQ(0u, count(readFile("error_log.txt"), text));
}

TEST(SerialNum, CountsPerName) {
  const std::string a = "serial-test-a", b = "serial-test-b";
  // A counter belongs to its name and lives on between calls, so asking for b in between does not
  // disturb a, which gives 0, 1 and then 2. The first 0 requires that nothing else in the process
  // has used these names before.
  EXPECT_EQ(0u, libkestrel::getSerialNum(a));
  EXPECT_EQ(1u, libkestrel::getSerialNum(a));
  EXPECT_EQ(0u, libkestrel::getSerialNum(b));
  EXPECT_EQ(2u, libkestrel::getSerialNum(a));
}

}  // namespace
