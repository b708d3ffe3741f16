#include <regex>
#include <string>

#include <gtest/gtest.h>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "libkestrel/log/Log.h"
#include "testsupport/TempDirTest.h"

namespace {

class KernelBanner : public testsupport::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    saved_ = log4cplus::Logger::getRoot().getAllAppenders();
    level_ = log4cplus::Logger::getRoot().getLogLevel();
    log4cplus::Logger::getRoot().removeAllAppenders();
  }
  void TearDown() override {
    log4cplus::Logger root = log4cplus::Logger::getRoot();
    root.removeAllAppenders();
    for (auto& appender : saved_) {
      root.addAppender(appender);
    }
    root.setLogLevel(level_);
    TempDirTest::TearDown();
  }

 private:
  log4cplus::SharedAppenderPtrList saved_;
  log4cplus::LogLevel level_ = log4cplus::INFO_LOG_LEVEL;
};

TEST_F(KernelBanner, IsLoggedWhenLoggingIsReadyBeforeLaterRegisteredBanners) {
  registerLogInitedHandler([] { LOG4CPLUS_WARN(log4cplus::Logger::getRoot(), "test banner"); });
  ::testing::internal::CaptureStdout();
  InitRootLogger("./log.conf");
  ::testing::internal::GetCapturedStdout();

  const std::string log = readFile("log.txt");
  // commit id, commit date and build date come from the build; the branch is always empty
  std::smatch found;
  ASSERT_TRUE(
      std::regex_search(log, found,
                        std::regex("WARN  - kernel Software Version Info: \ncommit id: [^\n]+ branch: , "
                                   "\ncommit date:[^\n]+, \nbuild date:[^\n]+\n")))
      << log;
  const size_t kernelAt = found.position(0);
  const std::string banner = found.str(0).substr(std::string("WARN  - ").size());
  const size_t testAt = log.find("test banner");
  ASSERT_NE(std::string::npos, testAt);
  EXPECT_LT(kernelAt, testAt) << "the kernel registered its banner first, when it was loaded";
  EXPECT_NE(std::string::npos, readFile("error_log.txt").find(banner));
}

}  // namespace
