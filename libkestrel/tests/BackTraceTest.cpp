/*
 * Exercises stack capture in exceptions and the process-wide crash handler. The exception tests
 * look at the text or the attached stack of what was thrown. The crash tests raise a real signal,
 * so they run as death tests, where a child process dies and the parent checks its signal and
 * stderr.
 */
#include <signal.h>

#include <stdexcept>
#include <string>

#include <boost/exception/get_error_info.hpp>
#include <gtest/gtest.h>

#include "libkestrel/backtrace/BackTraceException.h"
#include "libkestrel/backtrace/ProcessInit.h"
#include "libkestrel/backtrace/ThrowWithTrace.h"
#include "testsupport/Thrown.h"

namespace {

// Counts newline characters, so a last line without one is not counted.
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
  // 45 nested calls put more frames on the stack than the limit, so the cap decides the line
  // count, not the depth.
  const std::string text = stackTextAtDepth(45);
  EXPECT_EQ(libkestrel::BackTraceException::kMaxFrames, countLines(text));
  EXPECT_EQ('\n', text.back());
}

TEST(BackTraceException, IsThrownAndCaughtWithStackAndAppendedTextsInOrder) {
  const testsupport::Thrown thrown = testsupport::thrownBy([] {
    libkestrel::BackTraceException e;
    e << "first"
      << ", second";
    throw e;
  });
  ASSERT_TRUE(thrown.thrown) << "nothing was thrown";
  const std::string& text = thrown.what;
  ASSERT_GE(text.size(), std::string("\nfirst, second").size());
  // 14 is the length of the expected tail: one newline, 5 characters of "first" and 8 of ",
  // second".
  EXPECT_EQ("\nfirst, second", text.substr(text.size() - 14));
  // The appended texts bring one newline themselves, so a second one has to come from the stack.
  EXPECT_GE(countLines(text), 2) << "stack lines come before the appended texts";
}

TEST(ThrowWithTrace, KeepsTheExceptionKindAndTextAndAttachesTheStack) {
  const testsupport::Thrown thrown =
      testsupport::thrownBy([] { libkestrel::throw_with_trace(std::runtime_error("disk full")); });
  const auto* e = thrown.as<std::runtime_error>();
  ASSERT_NE(nullptr, e) << "nothing was thrown, or not a std::runtime_error";
  EXPECT_STREQ("disk full", e->what());
  // The stack travels as boost error info beside the exception, which is why what() above is still
  // the bare text.
  const boost::stacktrace::stacktrace* stack = boost::get_error_info<libkestrel::traced>(*e);
  ASSERT_NE(nullptr, stack);
  EXPECT_FALSE(stack->empty());
}

TEST(ProcessInit, SetSigHReportsAnInvalidSignal) {
  EXPECT_EQ(-1, libkestrel::set_sig_h(-5, SIG_IGN));
  EXPECT_EQ(0, libkestrel::set_sig_h(SIGUSR2, SIG_IGN));
  // Puts the default action back, so the ignored signal does not leak into later tests.
  EXPECT_EQ(0, libkestrel::set_sig_h(SIGUSR2, SIG_DFL));
}

TEST(ProcessInitDeathTest, CommonInitReportsACrashWithItsStackAndKeepsTheSignal) {
  // The handler must end the process by the same signal after reporting, or KilledBySignal would
  // not match.
  EXPECT_EXIT(
      {
        libkestrel::porcessCommonInit();
        raise(SIGSEGV);
      },
      ::testing::KilledBySignal(SIGSEGV), "Fatal signal 11\nBacktrace:\n");
}

TEST(ProcessInitDeathTest, KeepingTheDefaultLeavesCrashesUnreported) {
  // Order matters: the second call has to undo what the common init installed. The pattern ^$
  // demands an empty stderr.
  EXPECT_EXIT(
      {
        libkestrel::porcessCommonInit();
        libkestrel::init_error_handler(true);
        raise(SIGSEGV);
      },
      ::testing::KilledBySignal(SIGSEGV), "^$");
}

}  // namespace
