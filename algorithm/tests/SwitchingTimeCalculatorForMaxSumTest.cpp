// The max-sum calculator: max(product, spec + tool) per entry over the real
// tables, a missing lookup counted as zero, and the special values of the
// time library in the sum and the maximum.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/make_shared.hpp>

#include "algorithm/calculator/SwitchingTimeCalculatorForMaxSum.h"
#include "switching/Neighbours.h"

namespace {

using boost::posix_time::minutes;
using boost::posix_time::time_duration;
using switching::Neighbours;
// Checks the arithmetic first on bare durations, through the static maxOfSum, and then on complete
// answers built from product, spec and tool rows. The fixture sets up one pair that a row of each
// kind can match, and the productTakes, specTakes and toolTakes helpers add such rows to its
// tables. A test fills the tables, calls answer(), and replaces the whole table object before the
// next combination, because rows would otherwise add up.
typedef algorithm::SwitchingTimeCalculatorForMaxSum MaxSum;

const time_duration kMaxSumNADT(boost::posix_time::not_a_date_time);
const time_duration kMaxSumPosInf(boost::posix_time::pos_infin);
const time_duration kMaxSumNegInf(boost::posix_time::neg_infin);

// Treats two not-a-date-time values as the same explicitly, so the expected values in the case
// table do not depend on how == handles them.
bool same(const time_duration& a, const time_duration& b) {
  return a == b || (a.is_not_a_date_time() && b.is_not_a_date_time());
}

TEST(MaxSumSwitchingTime, TakesTheProductValueUnlessSpecAndToolTakeLonger) {
  const auto m = [](int n) { return minutes(n); };
  struct Case {
    time_duration product, spec, tool, expected;
  };
  // The sum replaces the product value only when it compares greater: 10+25 = 35 beats 30 but not
  // 40. A not-a-date-time sum compares greater than nothing, so the product value of 20 stays, and
  // an undefined product value stays undefined for the same reason. Opposite infinities add up to
  // not-a-date-time, which again leaves 20. A product value of minus infinity gives way to 5+5 =
  // 10.
  const std::vector<Case> cases = {
      {m(30), m(10), m(25), m(35)},       {m(40), m(10), m(25), m(40)},       {m(20), kMaxSumNADT, m(10), m(20)},
      {m(20), m(10), kMaxSumNADT, m(20)},        {kMaxSumNADT, m(10), m(25), kMaxSumNADT},         {kMaxSumNADT, kMaxSumNADT, m(5), kMaxSumNADT},
      {m(20), kMaxSumPosInf, kMaxSumNegInf, m(20)},   {m(20), kMaxSumNegInf, kMaxSumPosInf, m(20)},   {kMaxSumPosInf, m(10), m(10), kMaxSumPosInf},
      {m(20), kMaxSumPosInf, m(5), kMaxSumPosInf},    {m(20), m(5), kMaxSumNegInf, m(20)},      {kMaxSumNegInf, m(5), m(5), m(10)},
      {kMaxSumNegInf, kMaxSumNegInf, m(5), kMaxSumNegInf},  {m(0), m(0), m(0), m(0)},
  };
  for (const Case& c : cases) {
    const time_duration got = MaxSum::maxOfSum(c.product, c.spec, c.tool);
    EXPECT_TRUE(same(got, c.expected)) << to_simple_string(c.product) << " / " << to_simple_string(c.spec) << " / "
                                       << to_simple_string(c.tool) << " gave " << to_simple_string(got);
  }
}

// Products P1 then P2, specs colour red then blue, tools T1 then T2; each
// table row's next side is one minute longer than its previous side.
class MaxSumOverTables : public testing::Test {
 protected:
  MaxSumOverTables() {
    auto& p = world.operation(world.product(std::string("S"), "P1"));
    auto& n = world.operation(world.product(std::string("S"), "P2"));
    // Here the specs are set on the operations themselves, and the spec row added by specTakes()
    // is matched against these.
    p.setSpecs({world.spec("", "colour", "red")});
    n.setSpecs({world.spec("", "colour", "blue")});
    prev = world.placedWith(p, {world.tool("T1", "G")});
    next = world.placedWith(n, {world.tool("T2", "G")});
  }

  void productTakes(int m) {
    tables.addSwitchDur(switching::productRow("S", "P1", "S", "P2", 1, m));
    switching::sortExactRows(tables);
  }
  // The value "*" on both sides lets the row match the change from red to blue.
  void specTakes(int m) { tables.addSwitchDur(switching::specRow({"", "colour", "*"}, {"", "colour", "*"}, 1, m)); }
  void toolTakes(int m) { tables.toolSwitchDurs.push_back(switching::toolRow("", "T1", "", "T2", 1, m)); }

  boost::shared_ptr<aps::SwitchDur::Result> answer() const {
    return MaxSum().getSwitchTime(Neighbours::pair(prev.get(), next.get(), tables));
  }

  Neighbours world;
  boost::shared_ptr<aps::OperationSchedule> prev;
  boost::shared_ptr<aps::OperationSchedule> next;
  aps::SwitchDur tables{false};
};

// Each entry is worked out by itself: max(30, 10+25) = 35 for the first and max(31, 11+26) = 37
// for the second. With 40 minutes for the product, 40 beats 35 and 41 beats 37.
TEST_F(MaxSumOverTables, AsksProductSpecAndToolTablesEntryByEntry) {
  productTakes(30);
  specTakes(10);
  toolTakes(25);
  auto result = answer();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->first.dur, minutes(35));
  EXPECT_EQ(result->second.dur, minutes(37));

  tables = aps::SwitchDur(false);
  productTakes(40);
  specTakes(10);
  toolTakes(25);
  result = answer();
  EXPECT_EQ(result->first.dur, minutes(40)) << "the product value when it is longer";
  EXPECT_EQ(result->second.dur, minutes(41));
}

TEST_F(MaxSumOverTables, AMissingLookupCountsAsZeroAndNoListsComeBack) {
  productTakes(12);
  specTakes(20);
  // Gives the product row a window list on purpose, so the checks below show that the answer
  // carries durations alone, even when a matching row has more.
  tables.productSwitchDurs.front()->prev.allowedTimeRanges = boost::make_shared<std::vector<aps::TimeRange>>(1);
  auto result = answer();
  // The missing tool row counts as zero, not as undefined: max(12, 20+0) = 20 and max(13, 21+0) =
  // 21. An undefined value would have left the product's 12.
  EXPECT_EQ(result->first.dur, minutes(20)) << "without tools: max(product, spec)";
  EXPECT_EQ(result->second.dur, minutes(21));
  EXPECT_FALSE(result->first.allowedTimeRanges);
  EXPECT_FALSE(result->first.extra);
  EXPECT_TRUE(result->first.json.isNull());

  tables = aps::SwitchDur(false);
  toolTakes(7);
  result = answer();
  EXPECT_EQ(result->first.dur, minutes(7)) << "tools alone";

  tables = aps::SwitchDur(false);
  result = answer();
  ASSERT_TRUE(result) << "never null";
  EXPECT_EQ(result->first.dur, minutes(0));
  EXPECT_EQ(result->second.dur, minutes(0));
}

}  // namespace
