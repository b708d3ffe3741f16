#include "libkestrel/utility/Roulette.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <vector>

namespace {

// How often each value is drawn from `values` in `draws` draws.
std::map<double, int> rouletteCounts(std::vector<double> values, int draws, std::uint32_t seed = 0) {
  libkestrel::Roulette roulette(seed);
  std::map<double, int> counts;
  for (int i = 0; i < draws; ++i) ++counts[roulette.get(values, [](double v) { return v; })];
  return counts;
}

TEST(Roulette, SharesFollowTheWeights) {
  // Penalties are turned round: -4 weighs 0.6 and -6 weighs 0.4.
  std::map<double, int> penalties = rouletteCounts({-4.0, -6.0}, 20000);
  EXPECT_NEAR(0.6, penalties[-4.0] / 20000.0, 0.02);
  EXPECT_NEAR(0.4, penalties[-6.0] / 20000.0, 0.02);
  // Gains weigh as they are: 1 and 3 weigh 0.25 and 0.75.
  std::map<double, int> gains = rouletteCounts({1.0, 3.0}, 20000);
  EXPECT_NEAR(0.25, gains[1.0] / 20000.0, 0.02);
  // A single element is always drawn, whatever its value.
  EXPECT_EQ(5, rouletteCounts({-7.0}, 5)[-7.0]);
}

TEST(Roulette, AlwaysAnswersAndRepeatsItsDrawsForOneSeed) {
  // +1 with -1 sum to zero: the weights are not finite, and a draw still answers.
  EXPECT_EQ(100, rouletteCounts({1.0, -1.0}, 100)[1.0]);
  // All zero: no running sum exceeds the draw, the last element is taken.
  libkestrel::Roulette zeros(0);
  std::vector<int> positions{0, 1, 2};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(2, zeros.get(positions, [](int) { return 0.0; }));
  EXPECT_EQ(rouletteCounts({-1.0, -2.0, -3.0}, 50, 7), rouletteCounts({-1.0, -2.0, -3.0}, 50, 7));

  libkestrel::Roulette roulette(0);
  std::vector<int> none;
  EXPECT_THROW(roulette.get(none, [](int v) { return v; }), std::invalid_argument);
}

}  // namespace
