#include <cstdlib>
#include <memory>
#include <string>

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>
#include <json/json.h>
#include <log4cplus/loglevel.h>

#include "libkestrel/backtrace/BackTraceException.h"
#include "libkestrel/statistics/CountStatistics.h"
#include "libkestrel/statistics/StatisticsContainer.h"
#include "libkestrel/statistics/TimedStatDumper.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDirTest.h"

using namespace libkestrel;
namespace fs = boost::filesystem;

namespace timed_stat_dumper_test {

// Each test states the variable it wants; the previous value comes back.
class TimedStatDumperTest : public testsupport::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    const char* old = std::getenv(TimedStatDumper::kEnvVar);
    hadVar_ = old != nullptr;
    if (hadVar_) oldVar_ = old;
    unsetenv(TimedStatDumper::kEnvVar);
  }
  void TearDown() override {
    if (hadVar_) {
      setenv(TimedStatDumper::kEnvVar, oldVar_.c_str(), 1);
    } else {
      unsetenv(TimedStatDumper::kEnvVar);
    }
    TempDirTest::TearDown();
  }

  static Json::Value readJson(const std::string& path) {
    Json::Value value;
    Json::Reader reader;
    EXPECT_TRUE(reader.parse(readFile(path), value)) << path;
    return value;
  }

  StatisticsContainer stats_{"run"};

 private:
  bool hadVar_ = false;
  std::string oldVar_;
};

}  // namespace timed_stat_dumper_test

// A named namespace: gtest's case classes derive from the fixture outside
// any namespace, which a base in an anonymous one would not allow cleanly.
using timed_stat_dumper_test::TimedStatDumperTest;

TEST_F(TimedStatDumperTest, WithoutVariableOnlyTheFinalDumpIsWritten) {
  CountStatistics* count = stats_.getCountStatistics("n", 1);
  {
    TimedStatDumper dumper(&stats_, "out/stat.json");
    EXPECT_FALSE(dumper.isTimerStarted());
    EXPECT_EQ(tempDir() + "/out/stat.json", dumper.getFileName());
    count->inc(4);
    EXPECT_FALSE(fs::exists("out/stat.json"));
  }
  EXPECT_EQ(5, readJson("out/stat.json")["run"][0]["n"].asInt64());
  EXPECT_FALSE(fs::exists("out/stat.json.writing"));
}

TEST_F(TimedStatDumperTest, EmptyVariableStartsTheTimerAndDestructionStopsIt) {
  setenv(TimedStatDumper::kEnvVar, "", 1);
  stats_.getCountStatistics("n", 2);
  {
    TimedStatDumper dumper(&stats_, "stat.json");
    EXPECT_TRUE(dumper.isTimerStarted());
    dumper.onTimer(dumper);  // what a tick does, without waiting for one
    EXPECT_EQ(2, readJson("stat.json")["run"][0]["n"].asInt64());
    stats_.getCountStatistics("m", 3);
  }  // stops the timer before the final dump, which must not wait 5 s
  EXPECT_EQ(3, readJson("stat.json")["run"][1]["m"].asInt64());
  EXPECT_FALSE(fs::exists("stat.json.writing"));
}

TEST_F(TimedStatDumperTest, DumpReplacesTheTargetWhole) {
  writeFile("stat.json", std::string(4096, 'x'));  // longer than the new text
  TimedStatDumper dumper(&stats_, "stat.json");
  dumper.dump();
  EXPECT_EQ("{\n \"run\" : []\n}\n", readFile("stat.json"));
  EXPECT_FALSE(fs::exists("stat.json.writing"));
  EXPECT_THROW(TimedStatDumper(nullptr, "x.json"), std::invalid_argument);
}

// When the temporary file cannot be written the target keeps its old,
// complete content and the failure is reported.
TEST_F(TimedStatDumperTest, FailedWriteKeepsThePreviousFile) {
  writeFile("stat.json", "old");
  fs::create_directories("stat.json.writing");
  testsupport::LogCapture log;
  {
    TimedStatDumper dumper(&stats_, "stat.json");
    EXPECT_THROW(dumper.dump(), BackTraceException);
    EXPECT_EQ("old", readFile("stat.json"));

    log.clear();
    dumper.onTimer(dumper);  // the timer thread logs instead of dying
    EXPECT_TRUE(log.contains(log4cplus::ERROR_LOG_LEVEL, "stat.json.writing"));
    log.clear();
  }  // the destructor must not throw either
  EXPECT_TRUE(
      log.contains(log4cplus::ERROR_LOG_LEVEL, "final statistics dump to " + tempDir() + "/stat.json"));
  EXPECT_EQ("old", readFile("stat.json"));
}
