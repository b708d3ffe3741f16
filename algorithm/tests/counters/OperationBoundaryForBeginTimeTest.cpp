// The begin-time boundary "operationBoundaryForBeginTime": its binding, the
// begin times it admits and the gap it answers for the others, which
// operations it concerns, and random plants against a minute-grid oracle.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CounterPlant.h"
#include "MinuteGrid.h"
#include "algorithm/counters/OperationBoundaryForBeginTime.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "testsupport/Json.h"
#include "testsupport/Random.h"
#include "testsupport/Thrown.h"

namespace algorithm_test {
namespace {

using algorithm::OperationBoundaryForBeginTime;
using testsupport::onDay;

// Builds the boundary from JSON settings and questions it directly with chosen process begins,
// then lets the planner place random jobs under it and compares each begin with a minute-by-minute
// search. Direct tests make a counter through the registry with the two helpers here, while the
// random plants load it along with the context. A refused begin is answered with the gap around
// it, which runs from the end of the last window before it to the begin of the next one, possibly
// on a neighbouring day. Only the begin's time of day counts, not where the process ends.
boost::shared_ptr<OperationBoundaryForBeginTime> beginTimeBoundary(const std::string& settings) {
  return boost::dynamic_pointer_cast<OperationBoundaryForBeginTime>(
      aps::RegistersManager::createObj<boost::shared_ptr<kernel::ICounter>>(
          aps::RegistersKey::COUNTERS, R"({"operationBoundaryForBeginTime": )" + settings + "}"));
}

// Writes the settings JSON for the given windows, in the order given. A null second time leaves
// out timeEnd, which makes a window of a single instant: {"09:00:00", nullptr} admits 09:00:00 and
// nothing else.
std::string beginTimeWindows(const std::vector<std::pair<const char*, const char*>>& windows) {
  std::string list;
  for (const auto& w : windows) {
    list += (list.empty() ? "" : ",") + std::string(R"({"timeBegin": ")") + w.first + "\"" +
            (w.second ? std::string(R"(, "timeEnd": ")") + w.second + "\"" : std::string()) + "}";
  }
  return R"({"beginTimeRanges": [)" + list + "]}";
}

// A null list counts as missing, while an empty one has its own error because it would admit no
// begin at all. Errors inside an entry carry its index, as in beginTimeRanges.[0].timeBegin.
TEST(OperationBoundaryForBeginTimeBinding, RangesAreRequiredAndNotEmpty) {
  const struct {
    const char* settings;
    const char* error;
  } cases[] = {
      {R"({})", "beginTimeRanges not found"},
      {R"({"beginTimeRanges": null})", "beginTimeRanges not found"},
      {R"({"beginTimeRanges": {}})", "beginTimeRanges should be a list"},
      {R"({"beginTimeRanges": []})", "beginTimeRanges is empty: no begin time would be admitted"},
      {R"({"beginTimeRanges": [{"timeEnd": "10:00:00"}]})", "beginTimeRanges.[0].timeBegin not found"},
      {R"({"beginTimeRanges": [{"timeBegin": "08:00:00"}], "operationTags": "A"})", "operationTags should be a list"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    const testsupport::Thrown thrown = testsupport::thrownBy([&] { beginTimeBoundary(c.settings); });
    ASSERT_TRUE(thrown.as<objweave::ParseErrorException>()) << thrown.type << ": " << thrown.what;
    EXPECT_NE(std::string::npos, thrown.what.find(c.error)) << thrown.what;
  }
  // The later window is given first, so finding 09:00 at index 0 shows that the ranges are sorted.
  // That entry has no timeEnd, so the check also shows that its end falls back to its begin.
  const auto counter = beginTimeBoundary(beginTimeWindows({{"14:00:00", "16:00:00"}, {"09:00:00", nullptr}}));
  ASSERT_TRUE(counter);
  ASSERT_EQ(2u, counter->getBeginTimeRanges().size());
  EXPECT_EQ(boost::posix_time::hours(9), counter->getBeginTimeRanges()[0].timeEnd) << "sorted by end";
  EXPECT_EQ(testsupport::timeOf("1990-01-01 00:00:00"), counter->effectiveTime.beginTime());
  EXPECT_EQ(testsupport::timeOf("9999-01-01 00:00:00"), counter->effectiveTime.endTime());
  EXPECT_FALSE(counter->getOperationTags());
}

// The answers for a process begin at a time of the test day (day 1); the
// gap as "begin day/time - end day/time", or "admitted".
TEST_F(CounterPlant, BeginTimeBoundaryAdmitsBeginsInsideAnyWindow) {
  // The overlapping cases guard against looking at a single neighbour in the sorted list. At 08:30
  // the window ending first, 09:00 to 10:00, does not hold the begin, but 08:00 to 18:00 does. A
  // gap likewise starts at the end of the union: 13:00 for 08:00 to 12:00 joined with 11:00 to
  // 13:00. A window that ends before it begins is not read as running over midnight.
  const struct {
    const char* name;
    std::vector<std::pair<const char*, const char*>> windows;
    int hour, minute, second;
    const char* answer;
  } cases[] = {
      {"inside the first window", {{"08:00:00", "10:00:00"}, {"14:00:00", "16:00:00"}}, 9, 0, 0, "admitted"},
      {"a window's end is inside", {{"08:00:00", "10:00:00"}, {"14:00:00", "16:00:00"}}, 10, 0, 0, "admitted"},
      {"a window's begin is inside", {{"08:00:00", "10:00:00"}, {"14:00:00", "16:00:00"}}, 14, 0, 0, "admitted"},
      {"between the windows",
       {{"08:00:00", "10:00:00"}, {"14:00:00", "16:00:00"}},
       12,
       0,
       0,
       "1 10:00:00 - 1 14:00:00"},
      {"just after a window",
       {{"08:00:00", "10:00:00"}, {"14:00:00", "16:00:00"}},
       10,
       0,
       1,
       "1 10:00:00 - 1 14:00:00"},
      {"after the last window",
       {{"08:00:00", "10:00:00"}, {"14:00:00", "16:00:00"}},
       17,
       0,
       0,
       "1 16:00:00 - 2 08:00:00"},
      {"before the first window",
       {{"08:00:00", "10:00:00"}, {"14:00:00", "16:00:00"}},
       7,
       0,
       0,
       "0 16:00:00 - 1 08:00:00"},
      {"a window of one instant", {{"09:00:00", nullptr}}, 9, 0, 0, "admitted"},
      {"a second past that instant", {{"09:00:00", nullptr}}, 9, 0, 1, "1 09:00:00 - 2 09:00:00"},
      {"inside the longer of two overlapping",
       {{"08:00:00", "18:00:00"}, {"09:00:00", "10:00:00"}},
       8,
       30,
       0,
       "admitted"},
      {"gap of overlapping windows' union",
       {{"08:00:00", "12:00:00"}, {"11:00:00", "13:00:00"}, {"15:00:00", "16:00:00"}},
       14,
       0,
       0,
       "1 13:00:00 - 1 15:00:00"},
      {"a reversed window admits nothing",
       {{"22:00:00", "02:00:00"}, {"08:00:00", "09:00:00"}},
       23,
       0,
       0,
       "1 09:00:00 - 2 08:00:00"},
      {"only reversed windows: a day at a time", {{"22:00:00", "02:00:00"}}, 23, 0, 0, "1 00:00:00 - 2 00:00:00"},
  };
  // The plant exists only to provide a schedule to pass along. The begin under test comes from the
  // block built for each case, not from where A was placed.
  resource("M1", {{onDay(1, 0), onDay(3, 0)}});
  aps::ApsContext context;
  load(context, {op("A", MinuteGrid::candidate("M1", 60))}, {"A"});
  solve(context);
  const aps::OperationSchedule* schedule = placed(*find(context, "A"));
  ASSERT_TRUE(schedule);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto counter = beginTimeBoundary(beginTimeWindows(c.windows));
    ASSERT_TRUE(counter);
    const boost::posix_time::ptime begin = onDay(1, c.hour, c.minute) + boost::posix_time::seconds(c.second);
    // The block lasts an hour, so a begin at 10:00:00 ends at 11:00:00, outside the window that
    // closes at 10:00:00, and is still admitted.
    const kernel::ICounter::Block block(begin, begin + boost::posix_time::hours(1), 1);
    const bool admitted = counter->testIncrease(schedule, block);
    EXPECT_EQ(admitted, counter->increase(schedule, block));
    EXPECT_EQ(admitted, counter->isNeedBeginTime(schedule, block));
    const utility::TimeSlot gap = counter->getIllegalTimeSlot(schedule, block);
    std::string answer = "admitted";
    // A gap without a begin time means the counter has no objection, so the answer stays
    // "admitted".
    if (!gap.begin_time_.is_not_a_date_time()) {
      const auto dayOf = [](const boost::posix_time::ptime& t) {
        // The test day counts as 1, so the day before it is 0. A begin at 07:00 gets a gap from "0
        // 16:00:00", the end of the previous day's last window.
        return std::to_string((t.date() - testsupport::testDay()).days() + 1);
      };
      answer = dayOf(gap.begin_time_) + " " + boost::posix_time::to_simple_string(gap.begin_time_.time_of_day()) +
               " - " + dayOf(gap.end_time_) + " " + boost::posix_time::to_simple_string(gap.end_time_.time_of_day());
    }
    EXPECT_EQ(c.answer, answer);
    // The yes-or-no answer and the gap must agree. A refusal without a gap would give a search
    // nowhere to move on to, and a gap for an admitted begin would skip a valid time.
    EXPECT_EQ(admitted, answer == "admitted");
    // Withdrawing succeeds even for a begin that was refused.
    EXPECT_TRUE(counter->decrease(schedule, block));
    EXPECT_TRUE(counter->testDecrease(schedule, block));
  }
}

// Missing and null tags both mean no restriction, but an empty list matches no operation. One
// shared tag is enough: A carries only "B" and is concerned by the list "Z", "B".
TEST_F(CounterPlant, BeginTimeBoundaryConcernsTheTaggedOperations) {
  const struct {
    const char* tags;
    bool concernsTagged, concernsOther;
  } cases[] = {
      {"", true, true},
      {R"(, "operationTags": null)", true, true},
      {R"(, "operationTags": [])", false, false},
      {R"(, "operationTags": ["Z", "B"])", true, false},
  };
  resource("M1", {{onDay(1, 0), onDay(3, 0)}});
  aps::ApsContext context;
  load(context,
       {op("A", MinuteGrid::candidate("M1", 60) + R"(, "tags": ["B"])"), op("C", MinuteGrid::candidate("M1", 60))},
       {"A", "C"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tags);
    const auto counter =
        beginTimeBoundary(std::string(R"({"beginTimeRanges": [{"timeBegin": "08:00:00"}])") + c.tags + "}");
    ASSERT_TRUE(counter);
    EXPECT_EQ(c.concernsTagged, counter->isWorkWithThis(find(context, "A")));
    EXPECT_EQ(c.concernsOther, counter->isWorkWithThis(find(context, "C")));
  }
}

// Random plants: daily windows (some overlapping, some reversed) for the
// operations tagged "B" (or for all of them); each process begin must be the
// earliest minute at which its resource is free and, when concerned, its
// time of day lies inside a window.
class BeginTimeBoundaryOracle : public CounterPlant, public testing::WithParamInterface<std::uint32_t> {};

TEST_P(BeginTimeBoundaryOracle, SearchesMatchAMinuteGrid) {
  testsupport::Random random(GetParam());
  const int day = 24 * 60, horizon = 3 * day;
  std::ostringstream plant;
  std::vector<std::pair<int, int>> windows;
  std::string ranges;
  for (int w = random.between(1, 3); w > 0; --w) {
    const int begin = random.between(0, day - 1);
    // About 15 in 100 windows draw an end at or before their begin, which gives reversed windows
    // that admit nothing. The others are capped at 23:59, so they do not run past midnight.
    int end = random.chance(15) ? random.between(0, begin) : std::min(day - 1, begin + random.between(0, 360));
    if (end < begin && begin == 0) end = begin;
    windows.push_back({begin, end});
    ranges += (ranges.empty() ? "" : ",") + std::string(R"({"timeBegin": ")") + MinuteGrid::durationText(begin) +
              R"(", "timeEnd": ")" + MinuteGrid::durationText(end) + "\"}";
    plant << "window " << begin << "-" << end << " | ";
  }
  const bool allConcerned = random.chance(30);
  const int resources = random.between(1, 2);
  std::vector<int> opens;
  for (int r = 0; r < resources; ++r) {
    opens.push_back(random.between(0, 600));
    resource("M" + std::to_string(r), {{MinuteGrid::atMinute(opens.back()), MinuteGrid::atMinute(horizon)}});
    plant << "M" << r << " opens " << opens.back() << " | ";
  }
  struct Job {
    std::string id;
    int resource, length;
    bool tagged;
  };
  std::vector<Job> jobs;
  std::vector<std::string> records, backlog;
  // Ids count down, but jobs, records and backlog share one order, so the search below places jobs
  // in the same order as the planner.
  for (int i = random.between(2, 7); i > 0; --i) {
    jobs.push_back({"J" + std::to_string(i), random.below(resources), random.between(10, 300), random.chance(70)});
    const Job& job = jobs.back();
    records.push_back(op(job.id, MinuteGrid::candidate("M" + std::to_string(job.resource), job.length) +
                                     (job.tagged ? R"(, "tags": ["B"])" : "")));
    backlog.push_back(job.id);
    plant << job.id << " M" << job.resource << " " << job.length << "min" << (job.tagged ? " B" : "") << " | ";
  }
  plant << (allConcerned ? "every operation" : "tagged only");
  SCOPED_TRACE(plant.str());
  aps::ApsContext context;
  // Leaving operationTags out makes the boundary concern every operation, tagged or not, which is
  // what allConcerned stands for in the search below.
  loadWithCounters(context, records, backlog,
                   R"([{"operationBoundaryForBeginTime": {"beginTimeRanges": [)" + ranges + "]" +
                       (allConcerned ? "" : R"(, "operationTags": ["B"])") + "}}]");
  solve(context);

  MinuteGrid grid;
  for (const Job& job : jobs) {
    const std::string r = "M" + std::to_string(job.resource);
    // Stays -1 when no begin fits, for example when every window is reversed and the job is
    // concerned. minuteOf also gives -1 for a process that was not placed, so both sides agree on
    // a failed search.
    int expected = -1;
    // The grid knows nothing of opening hours, so the search starts at the resource's opening
    // minute and stops once the job would run past the horizon: a job of 300 minutes may begin at
    // 4020 at the latest. Whole minutes are enough, since openings, lengths and windows are all
    // whole minutes.
    for (int t = opens[job.resource]; t + job.length <= horizon && expected < 0; ++t) {
      if (!grid.free(r, t, job.length)) continue;
      // Starts out true for a job the boundary does not concern, so the windows cannot hold it
      // back.
      bool admitted = !(allConcerned || job.tagged);
      // Windows repeat daily, so only the minute of the day is compared: minute 1500 is 60, or
      // 01:00 on the second day. Both ends are included, and a reversed window fails one of the
      // two comparisons for every minute.
      for (const auto& w : windows) admitted = admitted || (w.first <= t % day && t % day <= w.second);
      if (admitted) expected = t;
    }
    EXPECT_EQ(expected, MinuteGrid::minuteOf(processOf(*find(context, job.id)).first)) << job.id;
    // A job that found no place occupies nothing and leaves the resource free for those after it.
    // Later jobs may still fill gaps left before earlier ones.
    if (expected >= 0) grid.take(r, expected, job.length);
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, BeginTimeBoundaryOracle, testing::Range<std::uint32_t>(1, 41));

}  // namespace
}  // namespace algorithm_test
