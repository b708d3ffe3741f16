// The console bar of a rule solver run: header and ruler, fifty-one stars
// for any expected count, and a line that ends whether the run hands out
// more or fewer operations than expected; a bar of a run inside another
// module's run draws nothing, and the outer bar is whole around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>

#include "algorithm/module/ProgressDisplay.h"
#include "libkestrel/module/Module.h"
#include "libkestrel/module/ModuleData.h"
#include "libkestrel/module/OutermostModule.h"
#include "testsupport/TempDirTest.h"

namespace {

// A module whose work is a callable.
class Work : public libkestrel::Module {
 public:
  std::function<void()> work;
  void processImp(libkestrel::ModuleData*) override { work(); }
};

// Draws no module's bar: no module runs while these tests draw.
const Work& anyDrawer() {
  static Work drawer;
  return drawer;
}

const std::string kHeader =
    "\n0%   10   20   30   40   50   60   70   80   90   100%\n|----|----|----|----|----|----|----|----|----|----|\n";

std::string drawn(std::size_t expected, std::size_t steps) {
  std::ostringstream out;
  algorithm::ProgressDisplay bar(expected, out, anyDrawer());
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
  algorithm::ProgressDisplay bar(7, out, anyDrawer());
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

// A module's run draws its bar; a run inside it (through the framework's
// wrapper or its work called directly, as solvers inside other modules run)
// draws nothing, not even a header, and the outer bar fills to 51 stars.
class NestedBar : public testsupport::TempDirTest {};

TEST_F(NestedBar, OnlyTheOutermostRunDraws) {
  std::ostringstream out;
  libkestrel::ModuleData data;
  Work inner;
  inner.work = [&] {
    algorithm::ProgressDisplay bar(3, out, inner);
    for (int i = 0; i < 3; ++i) bar.advance();
    bar.finish();
  };
  Work outer;
  outer.work = [&] {
    algorithm::ProgressDisplay bar(4, out, outer);
    bar.advance();
    inner.process(&data);
    bar.advance();
    inner.work();
    bar.advance();
    bar.advance();
    bar.finish();
  };
  outer.process(&data);
  EXPECT_EQ(kHeader + std::string(51, '*') + "\n", out.str());
  EXPECT_EQ(nullptr, libkestrel::OutermostModule::holder());

  out.str("");
  inner.process(&data);
  EXPECT_EQ(kHeader + std::string(51, '*') + "\n", out.str()) << "run on its own, the inner module draws";
}

}  // namespace
