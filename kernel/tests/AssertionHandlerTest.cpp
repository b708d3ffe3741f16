/*
 * Checks in death tests that a failed Boost assertion prints its expression, the enclosing
 * function, the message or a placeholder, and a backtrace, before SIGABRT ends the process.
 */
#include <boost/assert.hpp>
#include <gtest/gtest.h>

namespace {

void checkPositive(int value) { BOOST_ASSERT(value > 0); }

void checkPositiveWithMessage(int value) { BOOST_ASSERT_MSG(value > 0, "value must be positive"); }

TEST(AssertionHandlerDeathTest, FailedAssertPrintsExpressionFunctionPlaceholderAndStack) {
  // The bracket classes accept both {anonymous} and (anonymous) as the spelling of the unnamed
  // namespace.
  EXPECT_EXIT(checkPositive(-1), ::testing::KilledBySignal(SIGABRT),
              "^Expression 'value > 0' is false in function "
              "'void [{(]anonymous[)}]::checkPositive\\(int\\)': <\\.\\.\\.>\\.\n"
              "Backtrace:\n 0# .*\n 1# ");
}

TEST(AssertionHandlerDeathTest, FailedAssertMsgPrintsItsMessage) {
  EXPECT_EXIT(checkPositiveWithMessage(0), ::testing::KilledBySignal(SIGABRT),
              "^Expression 'value > 0' is false in function "
              "'void [{(]anonymous[)}]::checkPositiveWithMessage\\(int\\)': value must be positive\\.\n"
              "Backtrace:\n 0# ");
}

}  // namespace
