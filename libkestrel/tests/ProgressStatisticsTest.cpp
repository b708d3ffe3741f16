/*
 * Checks how a composed progress derives its percentage from its children and renders itself and
 * them as JSON. Children with fixed percentages stand in for real work, and a composed progress
 * can itself be a child.
 */
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <json/json.h>

#include "libkestrel/statistics/ComposedProgressStatistics.h"

using namespace libkestrel;

namespace {

// Renders as a bare number, so a test can tell it from a composed child, which renders as an
// object.
class FixedProgress : public ProgressStatistics {
 public:
  explicit FixedProgress(uint64_t percent) : percent_(percent) {}
  uint64_t getProcessPercent() const override { return percent_; }
  Json::Value toJsonValue4Bind() override { return Json::Value(static_cast<Json::UInt64>(percent_)); }

 private:
  uint64_t percent_;
};

}  // namespace

// The result is finished children over all children, rounded down: 100, 120 and 99 give two of
// three, so 66. A child at 99 adds nothing, and having no children gives 0.
TEST(ComposedProgressStatisticsTest, PercentCountsOnlyFinishedChildren) {
  struct Case {
    std::vector<uint64_t> children;
    uint64_t percent;
  } cases[] = {
      {{}, 0}, {{100, 120, 99}, 66}, {{100, 0, 50}, 33}, {{100, 100}, 100}, {{99}, 0}, {{0, 100}, 50},
  };
  for (const auto& c : cases) {
    ComposedProgressStatistics composed;
    for (uint64_t p : c.children) composed.addChild(boost::make_shared<FixedProgress>(p));
    EXPECT_EQ(c.percent, composed.getProcessPercent());
  }
}

TEST(ComposedProgressStatisticsTest, RendersPercentAndChildrenInOrder) {
  ComposedProgressStatistics empty;
  Json::Value json = empty.toJsonValue4Bind();
  EXPECT_EQ((std::vector<std::string>{"progressPercent"}), json.getMemberNames());
  EXPECT_EQ(0u, json["progressPercent"].asUInt64());

  auto nested = boost::make_shared<ComposedProgressStatistics>();
  nested->addChild(boost::make_shared<FixedProgress>(100));
  ComposedProgressStatistics composed;
  composed.addChild(boost::make_shared<FixedProgress>(40));
  composed.addChild(nested);
  json = composed.toJsonValue4Bind();
  EXPECT_TRUE(json["progressPercent"].isUInt64());
  // The child at 40 is unfinished and the nested one is at 100, so one of two is done.
  EXPECT_EQ(50u, json["progressPercent"].asUInt64());
  ASSERT_EQ(2u, json["childdreProgress"].size());
  EXPECT_EQ(40u, json["childdreProgress"][0].asUInt64());
  EXPECT_EQ(100u, json["childdreProgress"][1]["progressPercent"].asUInt64());
  EXPECT_EQ(100u, json["childdreProgress"][1]["childdreProgress"][0].asUInt64());

  EXPECT_THROW(composed.addChild(nullptr), std::invalid_argument);
  EXPECT_THROW(nested->addChild(nested), std::invalid_argument);  // would lock itself twice
}
