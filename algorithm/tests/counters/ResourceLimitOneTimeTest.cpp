// The one-time resource limit "resourceLimitOneTime": its binding, scenes of
// two operations placed by the rule solver, what commits and withdrawals do
// to the recorded ranges, and random plants against a minute-grid oracle.
#include <gtest/gtest.h>
#include <log4cplus/loglevel.h>

#include <sstream>
#include <string>
#include <vector>

#include "CounterPlant.h"
#include "MinuteGrid.h"
#include "algorithm/counters/ResourceLimitOneTime.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/OperationSchedule.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Random.h"
#include "testsupport/Thrown.h"

namespace algorithm_test {
namespace {

using algorithm::ResourceLimitOneTime;
using testsupport::onDay;
using testsupport::parseJson;

// T and U sit in one list, so they share a single set of ranges: a placement under T also blocks
// one under U, while V is outside the limit.
const char kOneTimeCapacity[] = R"([{"resourceLimitOneTime": {"resourceTags": ["T", "U"]}}])";

// Joins the recorded ranges in the counter's own order as begin-end, parted by single spaces. The
// dates are dropped, so the text tells ranges apart only while they lie on one day. With nothing
// recorded the text is empty.
std::string oneTimeRanges(const ResourceLimitOneTime& counter) {
  std::string text;
  for (const auto& range : counter.getOccupied()) {
    text += (text.empty() ? "" : " ") + boost::posix_time::to_simple_string(range.begin.time_of_day()) + "-" +
            boost::posix_time::to_simple_string(range.end.time_of_day());
  }
  return text;
}

TEST(ResourceLimitOneTimeBinding, TagsAreRequiredAndTheEffectiveTimeIsFixed) {
  const struct {
    const char* json;
    const char* error;
  } cases[] = {
      {R"({"resourceLimitOneTime": {}})", "resourceTags not found"},
      {R"({"resourceLimitOneTime": {"resourceTags": null}})", "resourceTags not found"},
      {R"({"resourceLimitOneTime": {"resourceTags": "T"}})", "resourceTags should be a list"},
      {R"({"resourceLimitOneTime": {"resourceTags": ["T"], "effectiveTime": []}})", "unknown json key:[effectiveTime]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const testsupport::Thrown thrown = testsupport::thrownBy([&] {
      aps::RegistersManager::createObj<boost::shared_ptr<kernel::ICounter>>(aps::RegistersKey::COUNTERS, c.json);
    });
    ASSERT_TRUE(thrown.as<objweave::ParseErrorException>()) << thrown.type << ": " << thrown.what;
    EXPECT_NE(std::string::npos, thrown.what.find(c.error)) << thrown.what;
  }

  const auto counter = boost::dynamic_pointer_cast<ResourceLimitOneTime>(
      aps::RegistersManager::createObj<boost::shared_ptr<kernel::ICounter>>(
          aps::RegistersKey::COUNTERS, R"({"resourceLimitOneTime": {"resourceTags": ["T", "U"]}})"));
  ASSERT_TRUE(counter);
  EXPECT_EQ((std::vector<std::string>{"T", "U"}), counter->getResourceTags());
  ASSERT_EQ(1u, counter->effectiveTime.time_slots_.size());
  EXPECT_EQ(testsupport::timeOf("1990-01-01 01:01:01"), counter->effectiveTime.beginTime());
  EXPECT_EQ(testsupport::timeOf("9999-01-01 01:01:01"), counter->effectiveTime.endTime());
  // Encoding gives back the tags alone. The fixed time must stay out of it, since a text holding
  // effectiveTime could not be read back.
  EXPECT_EQ(parseJson(R"({"resourceTags": ["T", "U"]})"), testsupport::encodeOf(*counter));
}

class ResourceLimitOneTimePlant : public CounterPlant {
 protected:
  ResourceLimitOneTime& counter() {
    auto* held = dynamic_cast<ResourceLimitOneTime*>(const_cast<kernel::ICounter*>(&onlyCounter()));
    EXPECT_TRUE(held);
    return *held;
  }
};

// A on M1 (open from 08:00), then B on M2: where B's process begins.
TEST_F(ResourceLimitOneTimePlant, ScenesOfTwoOperations) {
  const struct {
    const char* name;
    // Both operations last 60 minutes and A holds 08:00 to 09:00. With 60, M2 opens just as A
    // ends; with 30 it opens at 08:30, inside A's hour, so a begin at 09:00 shows a refusal and
    // 08:30 shows that nothing blocked B.
    int m2OpensAt;  // minutes after 08:00
    std::vector<std::string> aTags;
    std::vector<std::string> bTags;
    const char* bBegins;
  } scenes[] = {
      {"touching ranges are both accepted", 60, {"T"}, {"T"}, "09:00:00"},
      {"an overlap is refused; the search resumes at the recorded end", 30, {"T"}, {"T"}, "09:00:00"},
      {"two tags are one set", 30, {"T"}, {"U"}, "09:00:00"},
      {"an untagged resource is never refused", 30, {"T"}, {}, "08:30:00"},
      {"an untagged first placement is never recorded", 30, {}, {"T"}, "08:30:00"},
      {"another tag is not limited", 30, {"T"}, {"V"}, "08:30:00"},
  };
  int plant = 0;
  for (const auto& scene : scenes) {
    SCOPED_TRACE(scene.name);
    const std::string m1 = "A" + std::to_string(plant), m2 = "B" + std::to_string(plant);
    ++plant;
    resource(m1, {{onDay(1, 8), onDay(2, 0)}});
    resource(m2, {{onDay(1, 8) + boost::posix_time::minutes(scene.m2OpensAt), onDay(2, 0)}});
    aps::ApsContext context;
    loadWithCounters(
        context,
        {op("A", MinuteGrid::candidate(m1, 60, scene.aTags)), op("B", MinuteGrid::candidate(m2, 60, scene.bTags))},
        {"A", "B"}, kOneTimeCapacity);
    solve(context);
    EXPECT_EQ(onDay(1, 8), processOf(*find(context, "A")).first);
    EXPECT_EQ(scene.bBegins, boost::posix_time::to_simple_string(processOf(*find(context, "B")).first.time_of_day()));
    EXPECT_TRUE(checkPlan(context).empty());
    // B keeps the counter whatever its tags: its only candidate decides.
    EXPECT_EQ(!scene.bTags.empty() && scene.bTags[0] != "V", !find(context, "B")->getCounters().empty());
  }
}

// A tagged tool puts its operation in the set even when the main resource
// carries no tag: the chosen tools count as well as the main candidate.
TEST_F(ResourceLimitOneTimePlant, ATaggedToolCounts) {
  resource("M1", {{onDay(1, 8), onDay(2, 0)}});
  resource("M2", {{onDay(1, 8) + boost::posix_time::minutes(30), onDay(2, 0)}});
  resource("TL", {{onDay(1, 8), onDay(2, 0)}});
  const std::string b = MinuteGrid::candidate("M2", 60);
  // The candidate text ends in the bracket that closes its list. Cutting that one character
  // reopens the list, so the tool can be added as a second resource before it is closed again.
  const std::string withTool =
      b.substr(0, b.size() - 1) + R"(, {"resourceId": "TL", "resourceType": "toolResource", "tags": ["T"]}])";
  aps::ApsContext context;
  loadWithCounters(context, {op("A", MinuteGrid::candidate("M1", 60, {"T"})), op("B", withTool)}, {"A", "B"},
                   kOneTimeCapacity);
  solve(context);
  EXPECT_EQ(onDay(1, 8), processOf(*find(context, "A")).first);
  // M2 opens at 08:30 and carries no tag, and TL is open from 08:00, so the wait until 09:00 can
  // come only from the tool's tag meeting A's range.
  EXPECT_EQ("09:00:00", boost::posix_time::to_simple_string(processOf(*find(context, "B")).first.time_of_day()));
  ASSERT_EQ(1u, placed(*find(context, "B"))->getCandidateResources()->toolResources.size());
}

// Withdrawing frees exactly the withdrawn range; a commit that would overlap
// and a withdrawal of a range never recorded change nothing.
TEST_F(ResourceLimitOneTimePlant, CommitsAndWithdrawalsKeepTheRangesApart) {
  resource("M1", {{onDay(1, 8), onDay(2, 0)}});
  resource("M2", {{onDay(1, 8), onDay(2, 0)}});
  aps::ApsContext context;
  loadWithCounters(context,
                   {op("A", MinuteGrid::candidate("M1", 60, {"T"})), op("B", MinuteGrid::candidate("M2", 60, {"T"})),
                    op("C", MinuteGrid::candidate("M2", 60))},
                   {"A", "B", "C"}, kOneTimeCapacity);
  solve(context);
  ResourceLimitOneTime& limit = counter();
  // Both machines open at 08:00, so B starts at 09:00 because of the limit, and the untagged C
  // leaves no range. The steps below build on exactly these two ranges, hence the assert.
  ASSERT_EQ("08:00:00-09:00:00 09:00:00-10:00:00", oneTimeRanges(limit));
  const aps::OperationSchedule* a = placed(*find(context, "A"));
  const aps::OperationSchedule* c = placed(*find(context, "C"));
  ASSERT_TRUE(a && c);
  const auto block = [](int fromHour, int fromMinute, int toHour, int toMinute) {
    return kernel::ICounter::Block(onDay(1, fromHour, fromMinute), onDay(1, toHour, toMinute), 1);
  };

  testsupport::LogCapture log;
  // An overlapping commit still answers true, so the result does not tell that it was dropped; the
  // unchanged ranges and the logged error do.
  EXPECT_TRUE(limit.increase(a, block(8, 30, 9, 30)));
  EXPECT_EQ("08:00:00-09:00:00 09:00:00-10:00:00", oneTimeRanges(limit)) << "an overlapping commit";
  EXPECT_TRUE(log.contains(log4cplus::ERROR_LOG_LEVEL, "resourceLimitOneTime: a committed placement overlaps"));
  // A withdrawal must match both ends of a recorded range. The first block straddles both ranges,
  // the second touches 08:00 from before, and the third has the right begin but ends a minute
  // early.
  for (const auto& unmatched : {block(8, 30, 9, 30), block(7, 0, 8, 0), block(8, 0, 8, 59)}) {
    EXPECT_TRUE(limit.decrease(a, unmatched));
  }
  EXPECT_EQ("08:00:00-09:00:00 09:00:00-10:00:00", oneTimeRanges(limit)) << "withdrawals of unrecorded ranges";
  // The block equals A's range to the minute, yet it is asked for the untagged C and so must free
  // nothing.
  EXPECT_TRUE(limit.decrease(c, block(8, 0, 9, 0)));
  EXPECT_EQ("08:00:00-09:00:00 09:00:00-10:00:00", oneTimeRanges(limit)) << "an untagged placement";

  // The test calls only ask. The range from 08:00 to 09:00 is still held after testDecrease, which
  // is why 08:30 to 08:45 is refused for A; the same block passes for C, which has no tag.
  EXPECT_TRUE(limit.testDecrease(a, block(8, 0, 9, 0)));
  EXPECT_FALSE(limit.testIncrease(a, block(8, 30, 8, 45)));
  EXPECT_TRUE(limit.testIncrease(c, block(8, 30, 8, 45)));
  EXPECT_TRUE(limit.decrease(a, block(8, 0, 9, 0)));
  EXPECT_EQ("09:00:00-10:00:00", oneTimeRanges(limit));
  EXPECT_TRUE(limit.testIncrease(a, block(8, 30, 9, 0)));
  // The answer is the whole recorded range that is hit, 09:00 to 10:00, and not just the shared
  // half hour from 09:00 to 09:30. Its end is where a search can go on.
  const utility::TimeSlot illegal = limit.getIllegalTimeSlot(a, block(8, 30, 9, 30));
  EXPECT_EQ(onDay(1, 9), illegal.begin_time_);
  EXPECT_EQ(onDay(1, 10), illegal.end_time_);
  // An unset time means that nothing stands in the way: C is not limited, and for A the hour from
  // 08:00 is free again.
  EXPECT_TRUE(limit.getIllegalTimeSlot(c, block(8, 30, 9, 30)).end_time_.is_not_a_date_time());
  EXPECT_TRUE(limit.getIllegalTimeSlot(a, block(8, 0, 9, 0)).begin_time_.is_not_a_date_time());
}

// Random plants: resources opening at random minutes, operations of random
// lengths, tagged or not, placed in backlog order; each process begin must
// be the earliest minute at which its resource is free and, for a tagged
// one, no earlier tagged process overlaps.
class ResourceLimitOneTimeOracle : public ResourceLimitOneTimePlant,
                                   public testing::WithParamInterface<std::uint32_t> {};

TEST_P(ResourceLimitOneTimeOracle, SearchesMatchAMinuteGrid) {
  testsupport::Random random(GetParam());
  // Two days are 2880 minutes. Even eight jobs of 240 minutes laid end to end after an opening at
  // minute 300 finish by 2220, so each job has a place before the horizon.
  const int horizon = 2 * 24 * 60;
  const int resources = random.between(1, 3);
  std::vector<int> opens;
  for (int r = 0; r < resources; ++r) {
    opens.push_back(random.between(0, 300));
    resource("M" + std::to_string(r), {{MinuteGrid::atMinute(opens.back()), MinuteGrid::atMinute(horizon)}});
  }
  struct Job {
    std::string id;
    int resource;
    int length;
    bool tagged;
  };
  std::vector<Job> jobs;
  std::vector<std::string> records, backlog;
  std::ostringstream plant;
  plant << "opens:";
  for (int open : opens) plant << " " << open;
  const int count = random.between(2, 8);
  for (int i = 0; i < count; ++i) {
    jobs.push_back({"J" + std::to_string(i), random.below(resources), random.between(10, 240), random.chance(60)});
    const Job& job = jobs.back();
    records.push_back(
        op(job.id, MinuteGrid::candidate("M" + std::to_string(job.resource), job.length,
                                         job.tagged ? std::vector<std::string>{"T"} : std::vector<std::string>{})));
    backlog.push_back(job.id);
    plant << " | " << job.id << " M" << job.resource << " " << job.length << "min" << (job.tagged ? " T" : "");
  }
  SCOPED_TRACE(plant.str());
  aps::ApsContext context;
  loadWithCounters(context, records, backlog, R"([{"resourceLimitOneTime": {"resourceTags": ["T"]}}])");
  solve(context);

  MinuteGrid grid;
  // The grid keeps each machine's own load, while this list holds the tagged ranges of all
  // machines together, as the limit spans them.
  std::vector<std::pair<int, int>> tagged;
  // The jobs are replayed in backlog order, since each expected begin depends on what the earlier
  // jobs took.
  for (const Job& job : jobs) {
    const std::string r = "M" + std::to_string(job.resource);
    int expected = -1;
    for (int t = opens[job.resource]; t + job.length <= horizon && expected < 0; ++t) {
      if (!grid.free(r, t, job.length)) continue;
      bool clash = false;
      // Ranges are half open, so touching is no clash. Against a range from 480 to 540, a tagged
      // job of 60 minutes fits at 420 or 540 but not at 421 or 539. An untagged job skips the
      // check.
      for (const auto& used : tagged) clash = clash || (job.tagged && t < used.second && used.first < t + job.length);
      if (!clash) expected = t;
    }
    EXPECT_EQ(expected, MinuteGrid::minuteOf(processOf(*find(context, job.id)).first)) << job.id;
    if (expected < 0) continue;
    // The expected minute is taken, not the solver's, so the oracle stays independent of the
    // answers it checks.
    grid.take(r, expected, job.length);
    if (job.tagged) tagged.push_back({expected, expected + job.length});
  }
}

// The upper bound of Range is left out, so the seeds run from 1 to 40.
INSTANTIATE_TEST_SUITE_P(Seeds, ResourceLimitOneTimeOracle, testing::Range<std::uint32_t>(1, 41));

}  // namespace
}  // namespace algorithm_test
