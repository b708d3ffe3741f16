#include <regex>
#include <string>

#include <gtest/gtest.h>
#include <log4cplus/logger.h>
#include <log4cplus/loglevel.h>

#include "tbq_version.h"
#include "testsupport/LogCapture.h"

namespace {

TEST(QebBanner, IsOneWarnMessageUnlessTheRootThresholdIsAboveWarn) {
  testsupport::LogCapture log;
  log4cplus::Logger root = log4cplus::Logger::getRoot();

  root.setLogLevel(log4cplus::ERROR_LOG_LEVEL);
  qebR::g_qebR_version.handler();
  EXPECT_TRUE(log.records().empty()) << log.text();

  root.setLogLevel(log4cplus::WARN_LOG_LEVEL);
  qebR::g_qebR_version.handler();
  const auto records = log.records();
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(log4cplus::WARN_LOG_LEVEL, records[0].level);
  // commit id, branch, commit date and build date come from the build
  EXPECT_TRUE(std::regex_match(records[0].message,
                               std::regex("qebR Software Version Info: \ncommit id: [^\n]+ branch: [^\n]*, \n"
                                          "commit date:[^\n]*, \nbuild date:[^\n]+\n")))
      << records[0].message;
  // Its place is the plug-in's version source, the same in every build.
  EXPECT_EQ("QEBCode/src/tbq_version", records[0].file);
  EXPECT_EQ(21, records[0].line);
  EXPECT_EQ("void qebR::qebR_version::handler() const", records[0].function);
}

}  // namespace
