// The console bar of a rule solver run: header and ruler, fifty-one stars
// for any expected count, and a line that ends whether the run hands out
// more or fewer operations than expected.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "algorithm/module/ProgressDisplay.h"

namespace {

const std::string kHeader =
    "\n0%   10   20   30   40   50   60   70   80   90   100%\n|----|----|----|----|----|----|----|----|----|----|\n";

std::string drawn(std::size_t expected, std::size_t steps) {
  std::ostringstream out;
  algorithm::ProgressDisplay bar(expected, out);
  for (std::size_t i = 0; i < steps; ++i) bar.advance();
  bar.finish();
  return out.str();
}

TEST(ProgressBar, FiftyOneStarsAndOneLineEndForAnyExpectedCount) {
  for (std::size_t expected : {1, 2, 7, 49, 50, 51, 99, 1000, 12345}) {
    SCOPED_TRACE(expected);
    EXPECT_EQ(kHeader + std::string(51, '*') + "\n", drawn(expected, expected));
  }
}

TEST(ProgressBar, StarsFollowTheShareDone) {
  std::ostringstream out;
  algorithm::ProgressDisplay bar(7, out);
  bar.advance();
  EXPECT_EQ(kHeader + std::string(7, '*'), out.str()) << "1/7 of 50, truncated";
  bar.advance();
  EXPECT_EQ(kHeader + std::string(14, '*'), out.str());
}

TEST(ProgressBar, StopsWhenFullAndEndsAShortLine) {
  EXPECT_EQ(kHeader + std::string(51, '*') + "\n", drawn(7, 12)) << "re-handed operations add nothing";
  EXPECT_EQ(kHeader + std::string(26, '*') + "\n", drawn(100, 50)) << "fewer than expected";
  EXPECT_EQ(kHeader, drawn(0, 0)) << "nothing handed out: no line was started";
  EXPECT_EQ(kHeader + std::string(51, '*') + "\n", drawn(0, 1)) << "an expected count of 0 counts as 1";
}

}  // namespace
