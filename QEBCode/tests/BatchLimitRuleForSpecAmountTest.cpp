// "specAmount": the hook count of a load against the limit, its log line,
// its bad input and its settings.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <log4cplus/loglevel.h>

#include "batchLimitRule/BatchLimitRuleForSpecAmount.h"
#include "fakes/PlacedPiece.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/Spec.h"
#include "kernel/obj/WorkOrder.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace {

using aps::BatchLimitRule;
using qeb::BatchLimitRuleForSpecAmount;

// The specs map is keyed by the spec's key followed directly by its name. The settings test shows
// the same joining: key "k" and name "F" give "kF". This text and the next are also what a rule
// without key settings looks up.
const char kFlag[] = "matchPointFlag同一挂点标识";
const char kAmount[] = "capacity单挂点挂钩数量";
const char kNoAmount[] =
    "挂点标识[matchPointFlag同一挂点标识]中,没有[capacity单挂点挂钩数量]数量信息,当前挂点数被当做0!";

// One operation of a load: its amount (null: no amount spec), whether it
// carries the flag, and the series of its product ("-": no work order, "":
// a product without series).
struct Member {
  Json::Value amount;
  bool flagged;
  std::string series;
};

Member plain(Json::Value amount) { return {amount, false, "S"}; }
Member flagged(Json::Value amount, std::string series = "S") { return {amount, true, series}; }

// A load built from members; owns everything its parameter points to.
class Load {
 public:
  // The block pointer is stored as given, so the caller's block has to outlive the Load.
  explicit Load(const std::vector<Member>& members, const BatchLimitRule::Block* block = nullptr) {
    parameter.timeBlock = block;
    // Operations are numbered from 1, so the second member is OP2, the name the bad input test
    // searches for.
    int n = 0;
    for (const Member& m : members) {
      boost::shared_ptr<aps::WorkOrder> order;
      // "-" leaves the order null, while "" makes an order whose product has a null series. The
      // rule therefore meets both gaps separately.
      if (m.series != "-") {
        order = boost::make_shared<aps::WorkOrder>();
        order->product = boost::make_shared<aps::Product>();
        if (!m.series.empty()) order->product->productSeries = boost::make_shared<std::string>(m.series);
      }
      operations_.push_back(std::make_unique<fakes::OrderedOperation>("OP" + std::to_string(++n), order));
      pieces_.push_back(boost::make_shared<aps::ProcessSchedule>(boost::posix_time::hours(1)));
      // Schedules and the parameter hold raw pointers. Each object has its own heap allocation, so
      // these stay valid while the vectors grow.
      pieces_.back()->setOperation(operations_.back().get());
      BatchLimitRule::Parameter::ScheduleSpecs entry;
      entry.schedule = pieces_.back().get();
      if (m.flagged) entry.specs[kFlag].push_back(spec("1"));
      // A null amount leaves the key out of the map altogether, instead of adding a spec with a
      // null value.
      if (!m.amount.isNull()) entry.specs[kAmount].push_back(spec(m.amount));
      parameter.scheduleSpecs.push_back(entry);
    }
  }

  // Points into the vectors below, so it is usable only while the Load lives. A temporary Load
  // passed straight to validate lasts until that full expression ends.
  BatchLimitRule::Parameter parameter;

 private:
  aps::Spec* spec(const Json::Value& value) {
    specs_.push_back(std::make_unique<aps::Spec>());
    specs_.back()->value = value;
    return specs_.back().get();
  }

  std::vector<std::unique_ptr<fakes::OrderedOperation>> operations_;
  std::vector<boost::shared_ptr<aps::ProcessSchedule>> pieces_;
  std::vector<std::unique_ptr<aps::Spec>> specs_;
};

BatchLimitRuleForSpecAmount ruleOf(double value) {
  BatchLimitRuleForSpecAmount rule;
  rule.value = value;
  return rule;
}

TEST(SpecAmount, CountsHooksPerLoadAndLetsThroughExactlyUpToTheLimit) {
  // Traced totals: 2.3 and 1.0 round up to 3 + 1 = 4. Flagged 1.5 + 1.5 goes 0, 1.5 cut to 1, then
  // 2.5 cut to 2. Series A with 3 and B with 5 share hooks, so only the 5 counts, plus 2 unflagged
  // is 7. A lone series of -3 with 5 unflagged gives 2; a maximum that started at 0 would give 5.
  const struct {
    const char* scene;
    std::vector<Member> load;
    // Serves as the expected count and as the limit: the load must pass at this value and fail
    // half a hook below it.
    double total;
    int errors;
  } rows[] = {
      {"no operations", {}, 0, 0},
      {"unflagged amounts round up each", {plain(2.3), plain(1.0)}, 4, 0},
      {"flagged amounts of one series truncate after each addition", {flagged(1.5), flagged(1.5)}, 2, 0},
      {"largest flagged series plus the unflagged", {flagged(3, "A"), flagged(5, "B"), plain(2)}, 7, 0},
      {"no product, no series and no work order share the series \"\"",
       {flagged(1.5, ""), flagged(1.5, "-"), flagged(1, "A")}, 2, 0},
      {"a negative amount lowers its series, never wraps", {flagged(-3, "A"), flagged(2, "B")}, 2, 0},
      {"a negative series total stays below zero", {flagged(-3, "A"), plain(5)}, 2, 0},
      {"a flag without amount adds nothing and is told once", {flagged(Json::Value()), flagged(2)}, 2, 1},
      {"two entries without amount are told twice", {plain(Json::Value()), plain(Json::Value()), plain(1)}, 1, 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.scene);
    const Load load(row.load);
    testsupport::LogCapture log;
    EXPECT_TRUE(ruleOf(row.total).validate(load.parameter)) << "total " << row.total << " at limit " << row.total;
    // Taken before the second validate call, which logs the missing amounts again and would double
    // the count.
    const auto records = log.records();
    ASSERT_EQ(static_cast<std::size_t>(row.errors), records.size()) << log.text();
    for (const auto& record : records) {
      EXPECT_EQ(log4cplus::ERROR_LOG_LEVEL, record.level);
      EXPECT_EQ(kNoAmount, record.message);
    }
    // Totals are whole numbers, so half a hook less is enough to refuse. Even the empty load fails
    // here, as 0 is above -0.5.
    EXPECT_FALSE(ruleOf(row.total - 0.5).validate(load.parameter)) << "total " << row.total << " above the limit";
  }
}

TEST(SpecAmount, TheLimitScalesWithTheFirstSlotsEfficiencyAndIsNominalWithoutABlock) {
  using testsupport::at;
  // Efficiency 1.5 turns the nominal limit of 10 into 15. An amount of 15 just fits, while 15.5
  // rounds up to 16 and does not.
  utility::TimeSlotWithEfficiency slot(at(8), at(12), 1, true, 1.5, nullptr, boost::posix_time::hours(4),
                                       nullptr);
  const BatchLimitRule::Block block(BatchLimitRule::Block::TimeSlotsType{slot});
  const BatchLimitRuleForSpecAmount rule = ruleOf(10);
  EXPECT_TRUE(rule.validate(Load({plain(15)}, &block).parameter)) << "15 hooks within 10 x 1.5";
  EXPECT_FALSE(rule.validate(Load({plain(15.5)}, &block).parameter)) << "15.5 needs 16 hooks";
  EXPECT_TRUE(rule.validate(Load({plain(10)}).parameter)) << "no block: efficiency 1.0";
  EXPECT_FALSE(rule.validate(Load({plain(11)}).parameter));
  // A block without slots has no first slot to read, so the rule must fall back to efficiency 1.0,
  // where 11 exceeds 10.
  const BatchLimitRule::Block none;
  EXPECT_FALSE(rule.validate(Load({plain(11)}, &none).parameter)) << "an empty block counts as nominal too";
}

TEST(SpecAmount, AnAmountThatIsNotANumberFailsTheCheckNamingSpecAndOperation) {
  const BatchLimitRuleForSpecAmount rule = ruleOf(10);
  // Text, an array and an object cannot become a number. Null is not in this list because Load
  // would then add no amount spec, which is the logged case and not the throwing one.
  for (const Json::Value& bad : {Json::Value("two"), Json::Value(Json::arrayValue), Json::Value(Json::objectValue)}) {
    SCOPED_TRACE(bad.toStyledString());
    const Load load({plain(1), flagged(bad)});
    const testsupport::Thrown thrown = testsupport::thrownBy([&] { rule.validate(load.parameter); });
    ASSERT_TRUE(thrown.thrown);
    EXPECT_EQ("std::runtime_error", thrown.type);
    EXPECT_NE(std::string::npos, thrown.what.find(std::string("[") + kAmount + "]")) << thrown.what;
    EXPECT_NE(std::string::npos, thrown.what.find("operation [OP2]")) << thrown.what;
  }
  // True counts as 1, so the load needs 1 + 7 = 8 hooks of the 10 allowed.
  EXPECT_TRUE(rule.validate(Load({plain(true), plain(Json::Value(7))}).parameter))
      << "what converts to a number counts";
}

TEST(SpecAmount, SettingsNeedNameAndValueAndKeepTheSpecKeysDefaults) {
  // A key setting needs its name, but its key may be left out: amountKey with only the name "A"
  // keeps the default key "capacity" and reads "capacityA". Giving only the key is an error.
  const struct {
    const char* settings;
    const char* error;  // nullptr: binds
    const char* flag;
    const char* amount;
  } rows[] = {
      {R"({"name": "hooks", "value": 4})", nullptr, kFlag, kAmount},
      {R"({"name": "hooks", "value": 4, "specKey": {"name": "F", "key": "k"}, "amountKey": {"name": "A"}})", nullptr,
       "kF", "capacityA"},
      {R"({"value": 4})", "not found", nullptr, nullptr},
      {R"({"name": "hooks"})", "not found", nullptr, nullptr},
      {R"({"name": "hooks", "value": 4, "amountKey": {"key": "k"}})", "not found", nullptr, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.settings);
    // A fresh rule for each row, so that a default seen here cannot be a leftover of an earlier
    // row's settings.
    BatchLimitRuleForSpecAmount rule;
    const testsupport::Thrown thrown =
        testsupport::thrownBy([&] { testsupport::decodeInto(testsupport::parseJson(row.settings), rule); });
    if (row.error) {
      EXPECT_NE(std::string::npos, thrown.what.find(row.error)) << thrown.what;
      // Rows with an error have null flag and amount texts, so the comparisons below must not be
      // reached.
      continue;
    }
    ASSERT_FALSE(thrown.thrown) << thrown.what;
    EXPECT_EQ(4.0, rule.value);
    EXPECT_EQ(row.flag, aps::specKeyText(rule.specKey));
    EXPECT_EQ(row.amount, aps::specKeyText(rule.amountKey));
  }
}

TEST(SpecAmount, IsMadeByItsNameFromTheBatchLimitRuleRegister) {
  // The member name "specAmount" selects the class to make, and the object under it holds that
  // rule's settings.
  const auto rule = aps::RegistersManager::createObj<boost::shared_ptr<BatchLimitRule>>(
      aps::RegistersKey::BATCH_LIMIT_RULE, R"({"specAmount": {"name": "hooks", "value": 3}})");
  ASSERT_NE(nullptr, dynamic_cast<BatchLimitRuleForSpecAmount*>(rule.get()));
  EXPECT_TRUE(rule->validate(Load({plain(1), plain(2)}).parameter));
  // 2.5 rounds up to 3, so the load needs 1 + 3 = 4 hooks against a limit of 3.
  EXPECT_FALSE(rule->validate(Load({plain(1), plain(2.5)}).parameter));
}

}  // namespace
