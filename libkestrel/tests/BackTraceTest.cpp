#include <signal.h>

#include <stdexcept>
#include <string>

#include <boost/exception/get_error_info.hpp>
#include <gtest/gtest.h>

#include "libkestrel/backtrace/BackTraceException.h"
#include "libkestrel/backtrace/ProcessInit.h"
#include "libkestrel/backtrace/ThrowWithTrace.h"

namespace {

int countLines(const std::string& text) {
  int lines = 0;
  for (char c : text) {
    lines += c == '\n';
  }
  return lines;
}

// Recursion that cannot be turned into a loop, so the stack really is deep.
std::string stackTextAtDepth(int depth) {
  if (depth == 0) {
    return libkestrel::BackTraceException().what();
  }
  std::string text = stackTextAtDepth(depth - 1);
  return text;
}

TEST(BackTraceException, HoldsAtMostThirtyFrameLinesFromADeepStack) {
  const std::string text = stackTextAtDepth(45);
  EXPECT_EQ(libkestrel::BackTraceException::kMaxFrames, countLines(text));
  EXPECT_EQ('\n', text.back());
}

TEST(BackTraceException, IsThrownAndCaughtWithStackAndAppendedTextsInOrder) {
  try {
    libkestrel::BackTraceException e;
    e << "first"
      << ", second";
    throw e;
  } catch (const std::exception& caught) {
    const std::string text = caught.what();
    ASSERT_GE(text.size(), std::string("\nfirst, second").size());
    EXPECT_EQ("\nfirst, second", text.substr(text.size() - 14));
    EXPECT_GE(countLines(text), 2) << "stack lines come before the appended texts";
    return;
  }
  FAIL() << "nothing was thrown";
}

TEST(ThrowWithTrace, KeepsTheExceptionKindAndTextAndAttachesTheStack) {
  try {
    libkestrel::throw_with_trace(std::runtime_error("disk full"));
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ("disk full", e.what());
    const boost::stacktrace::stacktrace* stack = boost::get_error_info<libkestrel::traced>(e);
    ASSERT_NE(nullptr, stack);
    EXPECT_FALSE(stack->empty());
    return;
  }
  FAIL() << "nothing was thrown";
}

TEST(ProcessInit, SetSigHReportsAnInvalidSignal) {
  EXPECT_EQ(-1, libkestrel::set_sig_h(-5, SIG_IGN));
  EXPECT_EQ(0, libkestrel::set_sig_h(SIGUSR2, SIG_IGN));
  EXPECT_EQ(0, libkestrel::set_sig_h(SIGUSR2, SIG_DFL));
}

TEST(ProcessInitDeathTest, CommonInitReportsACrashWithItsStackAndKeepsTheSignal) {
  EXPECT_EXIT(
      {
        libkestrel::porcessCommonInit();
        raise(SIGSEGV);
      },
      ::testing::KilledBySignal(SIGSEGV), "Fatal signal 11\nBacktrace:\n");
}

TEST(ProcessInitDeathTest, KeepingTheDefaultLeavesCrashesUnreported) {
  EXPECT_EXIT(
      {
        libkestrel::porcessCommonInit();
        libkestrel::init_error_handler(true);
        raise(SIGSEGV);
      },
      ::testing::KilledBySignal(SIGSEGV), "^$");
}

}  // namespace
