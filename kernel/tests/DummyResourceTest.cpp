// Dummy resources: the calendar laid from daily windows (across midnight,
// overlapping, over one day and over several), the horizon with and
// without a context, what the returned candidate stands on, and ids that
// stay unique when several threads make dummies at once.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <future>
#include <set>
#include <string>
#include <vector>

#include "fakes/HandSplitOperation.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/TimeRange.h"
#include "kernel/schedulesContainer/SchedulesContainer.h"
#include "objweave/EnumHelper.h"
#include "testsupport/Times.h"

namespace {

using namespace testsupport::timenames;
using aps::Resource;
using aps::ScheduleTypeEnum;
using aps::TimeRange;
using testsupport::at;
using testsupport::onDay;
typedef objweave::EnumHelper<ScheduleTypeEnum> TypeWord;

TimeRange range(int beginHour, int endHour) { return TimeRange{hours(beginHour), hours(endHour)}; }

// "V 8-17" per slot: validity, then begin and end in hours from the first
// test day's midnight.
std::vector<std::string> slotsOf(const Resource& resource) {
  const ptime origin(testsupport::testDay());
  std::vector<std::string> out;
  for (const auto& slot : resource.availableTimes.time_slots_) {
    out.push_back(std::string(slot.valid ? "V " : "I ") + std::to_string((slot.begin_time_ - origin).hours()) + "-" +
                  std::to_string((slot.end_time_ - origin).hours()));
  }
  return out;
}

class DummyResourceTest : public testing::Test {
 protected:
  void SetUp() override {
    // The operation stands on one machine whose calendar spans the
    // no-context horizon.
    machine = boost::make_shared<Resource>(false);
    machine->resourceId = "M1";
    machine->availableTimes = Resource::Block(at(8), onDay(2, 12), 1);
    machine->init(true);
    auto record = boost::make_shared<aps::CandidateResourceImpl>();
    record->resourceId = "M1";
    op->getCandidateResource().push_back(boost::make_shared<aps::CandidateResource>(record, machine));
    op->refresh();
  }

  // A context whose horizon is [begin, end).
  aps::ApsContext& horizon(ptime begin, ptime end) {
    context.schedulingParameter->beginTime = begin;
    context.schedulingParameter->endTime = end;
    return context;
  }

  boost::shared_ptr<Resource> dummy(aps::ApsContext* c, const std::vector<TimeRange>& ranges) {
    return Resource::genDummyResource(c, ranges, op.get(), {TypeWord(ScheduleTypeEnum::processSchedule)})->resource();
  }

  boost::shared_ptr<fakes::HandSplitOperation> op = fakes::HandSplitOperation::make("OP1", 10);
  boost::shared_ptr<Resource> machine;
  aps::ApsContext context;
};

TEST_F(DummyResourceTest, TheDayTemplateWithinOneDay) {
  struct Case {
    const char* name;
    std::vector<TimeRange> ranges;
    std::vector<std::string> slots;
  };
  const std::vector<Case> cases = {
      {"one window", {range(8, 17)}, {"I 0-8", "V 8-17", "I 17-24"}},
      {"across midnight", {range(22, 6)}, {"V 0-6", "I 6-22", "V 22-24"}},
      {"begin equals end is the whole day", {range(9, 9)}, {"V 0-9", "V 9-24"}},
      {"whole day from midnight", {range(0, 24)}, {"V 0-24"}},
      {"overlapping windows are not merged", {range(9, 12), range(8, 10)}, {"I 0-8", "V 8-10", "V 9-12", "I 12-24"}},
      {"a nested window opens no gap", {range(8, 12), range(9, 10)}, {"I 0-8", "V 8-12", "V 9-10", "I 12-24"}},
      {"a gap between windows", {range(10, 12), range(6, 8)}, {"I 0-6", "V 6-8", "I 8-10", "V 10-12", "I 12-24"}},
      {"no window", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(slotsOf(*dummy(&horizon(at(6), at(20)), c.ranges)), c.slots);
  }
}

TEST_F(DummyResourceTest, EveryDayOfALongerHorizonGetsTheWindowsTheFirstIncluded) {
  // The horizon begins late on its first day and ends early on its last:
  // both days are still days on which the operation may be placed.
  const auto r = dummy(&horizon(at(10), onDay(3, 4)), {range(22, 6)});
  EXPECT_EQ(slotsOf(*r), (std::vector<std::string>{"V 0-6", "I 6-22", "V 22-24", "V 24-30", "I 30-46", "V 46-48",
                                                   "V 48-54", "I 54-70", "V 70-72"}));
}

TEST_F(DummyResourceTest, WithoutAContextTheHorizonSpansTheCandidatesCalendars) {
  // M1 works from day 1 08:00 to day 2 12:00: both dates get the window.
  EXPECT_EQ(slotsOf(*dummy(nullptr, {range(8, 17)})),
            (std::vector<std::string>{"I 0-8", "V 8-17", "I 17-24", "I 24-32", "V 32-41", "I 41-48"}));
  // A horizon shorter than a day still gets the window on its date.
  machine->availableTimes = Resource::Block(at(8), at(12), 1);
  EXPECT_EQ(slotsOf(*dummy(nullptr, {range(8, 17)})), (std::vector<std::string>{"I 0-8", "V 8-17", "I 17-24"}));
}

TEST_F(DummyResourceTest, TheCandidateStandsOnAFreshToolResource) {
  const auto first = Resource::genDummyResource(nullptr, range(8, 17), op.get());
  const auto second = Resource::genDummyResource(nullptr, {range(8, 17)}, op.get(),
                                                  {TypeWord(ScheduleTypeEnum::setupSchedule)});
  const boost::shared_ptr<Resource> r = first->resource();
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->isDummy());
  EXPECT_EQ(r->resourceType, aps::ResourceTypeEnum::toolResource);
  EXPECT_EQ(r->getType(), 0);
  EXPECT_EQ(r->maxBatchSize, 1u);
  EXPECT_FALSE(r->isInfinity());
  EXPECT_EQ(r->subTaskTypes, (std::set<TypeWord>{TypeWord(ScheduleTypeEnum::processSchedule),
                                                 TypeWord(ScheduleTypeEnum::setupSchedule),
                                                 TypeWord(ScheduleTypeEnum::cleanupSchedule)}));
  EXPECT_EQ(second->resource()->subTaskTypes, (std::set<TypeWord>{TypeWord(ScheduleTypeEnum::setupSchedule)}));

  // Ids count up by one per dummy in the process.
  ASSERT_EQ(r->resourceId.rfind("dummy_", 0), 0u);
  const unsigned long n = std::stoul(r->resourceId.substr(6));
  EXPECT_EQ(second->resource()->resourceId, "dummy_" + std::to_string(n + 1));

  ASSERT_TRUE(first->getImpl());
  EXPECT_EQ(first->getImpl()->resourceId, r->resourceId);
  ASSERT_TRUE(first->getImpl()->operationOnResourceId);
  EXPECT_EQ(*first->getImpl()->operationOnResourceId, r->resourceId);
  EXPECT_EQ(first->getSolution(), r->getCurentSolution()) << "bound to the dummy's own plan";
  EXPECT_EQ(first->getSolution()->getFreeTime().time_slots_.size(), r->availableTimes.time_slots_.size())
      << "free time is the whole calendar";
  EXPECT_TRUE(r->getCurentSolution()->getSchedulesContainer()->getSchedules().empty());
  EXPECT_FALSE(first->isMainResource());
}

TEST_F(DummyResourceTest, IdsStayUniqueWhenSeveralThreadsMakeDummies) {
  const int threads = 4;
  const int each = 50;
  std::promise<void> start;
  const std::shared_future<void> go = start.get_future().share();
  std::vector<std::future<std::vector<std::string>>> made;
  for (int t = 0; t < threads; ++t) {
    made.push_back(std::async(std::launch::async, [&, go] {
      go.wait();
      std::vector<std::string> ids;
      for (int i = 0; i < each; ++i) ids.push_back(dummy(nullptr, {range(8, 17)})->resourceId);
      return ids;
    }));
  }
  start.set_value();
  std::set<std::string> ids;
  for (auto& f : made) {
    for (const std::string& id : f.get()) ids.insert(id);
  }
  EXPECT_EQ(ids.size(), static_cast<std::size_t>(threads * each));
}

}  // namespace
