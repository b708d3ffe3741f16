#include <optional>
#include <regex>
#include <string>

#include <gtest/gtest.h>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "libkestrel/log/Log.h"
#include "testsupport/RootLoggerGuard.h"
#include "testsupport/TempDirTest.h"

namespace {

class KernelBanner : public testsupport::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    logger_.emplace();
    log4cplus::Logger::getRoot().removeAllAppenders();
  }
  // The log files live in the test's directory: the logger lets go of them first.
  void TearDown() override {
    logger_.reset();
    TempDirTest::TearDown();
  }

 private:
  std::optional<testsupport::RootLoggerGuard> logger_;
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
