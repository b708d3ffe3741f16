// "Last" and "EarliestAvailable": the reference time each hands to the
// kernel's search, forward and reverse, on one resource's plan, and the
// decorator that forwards to them.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <deque>
#include <future>
#include <string>
#include <vector>

#include "algorithm/strategy/DefaultAssignStrategy.h"
#include "algorithm/strategy/OperationAssignStrategy4FreeTime.h"
#include "algorithm/strategy/OperationAssignStrategy4LastAssignable.h"
#include "fakes/SwitchPlant.h"
#include "kernel/strategy/OperationAssignParameter.h"
#include "testsupport/Times.h"

namespace {

using namespace testsupport::timenames;
using aps::DirectionEnum;
using aps::OperationSchedule;
using aps::ScheduleTypeEnum;
using fakes::SwitchingOperation;
using testsupport::at;
typedef aps::Operation::StatusEnum Status;

// Strategies take the direction as a shared pointer, so the holder of the pointer can change it
// after the strategy was built.
boost::shared_ptr<DirectionEnum::Type> direction(DirectionEnum::Type d) {
  return boost::make_shared<DirectionEnum::Type>(d);
}

// Gives times of day without the date, which is enough as the plans cover a single day. "-" stands
// for a process piece that has no time blocks yet.
std::string processSpan(const OperationSchedule& s) {
  const aps::Schedule* p = s.getSchedule(ScheduleTypeEnum::processSchedule);
  if (p->getTimeBlock()->getTimeBlock().empty()) return "-";
  return boost::posix_time::to_simple_string(p->beginTime().time_of_day()) + "-" +
         boost::posix_time::to_simple_string(p->endTime().time_of_day());
}

// One resource open all day, holding one-hour operations already placed.
struct Placed {
  int hour;
  Status::Type status;
};

// A plan with earlier work in place and one more operation, `subject`, still to be placed. place()
// changes the plan, so each comparison starts from a new one.
class OnePlan {
 public:
  explicit OnePlan(const std::vector<Placed>& placed, const std::string& id = "M1") : id_(id) {
    plant.resource(id, aps::Resource::Block(at(0), at(23, 59), 1));
    for (const Placed& p : placed) {
      // A deque doesn't move its existing elements when it grows at the end, so the schedules can
      // go on referring to the operations added earlier.
      ops_.emplace_back("old" + std::to_string(p.hour));
      ops_.back().status = p.status;
      auto s = plant.schedule(ops_.back(), id, boost::none, hours(1), boost::none);
      plant.place(s, at(p.hour));
      // Shares ownership of the placed schedule, so that it lives as long as the plan and not just
      // for this loop pass.
      kept_.push_back(s);
    }
    subject = plant.schedule(op, id, boost::none, hours(1), boost::none);
  }

  // Places the new one-hour operation; its process span, or "refused".
  std::string place(const aps::OperationAssignStrategy& strategy, ptime earliest, ptime latest) {
    aps::OperationAssignParameter p(earliest, latest, subject.get(), subject->getCandidateResources());
    return strategy.assign(p) ? processSpan(*subject) : "refused";
  }

  fakes::SwitchPlant plant;
  SwitchingOperation op{"new"};
  boost::shared_ptr<OperationSchedule> subject;

 private:
  std::string id_;
  // Declared before `kept_`, so on destruction the schedules go first and the operations they were
  // built from after them.
  std::deque<SwitchingOperation> ops_;
  std::vector<boost::shared_ptr<OperationSchedule>> kept_;
};

TEST(SearchingAssignStrategies, ReferenceTimeOnTheMainResourceForwardAndReverse) {
  struct Case {
    const char* name;
    DirectionEnum::Type dir;
    std::vector<Placed> placed;
    ptime earliest, latest;
    const char* last;
    const char* earliestAvailable;
  };
  const Status::Type L = Status::locked, U = Status::planned;
  // Forward, "Last" starts at the later of the earliest time and the end of the last unlocked
  // work: work at 12 ends at 13:00, the locked one at 14 is ignored, and an earliest time of 16
  // wins over 13:00. In reverse it ends at the earlier of the latest time and the start of the
  // first work, locked or not: 12:00 against 20:00 gives 11:00-12:00. "EarliestAvailable" uses the
  // given limit alone, so it still finds 08:00 forward and 20:00 in reverse.
  const std::vector<Case> cases = {
      {"forward, empty plan", DirectionEnum::Positive, {}, at(8), at(20), "08:00:00-09:00:00", "08:00:00-09:00:00"},
      {"forward, only locked work", DirectionEnum::Positive, {{10, L}, {12, L}}, at(8), at(20), "08:00:00-09:00:00",
       "08:00:00-09:00:00"},
      {"forward, unlocked at 12 with locked after it, earliest before", DirectionEnum::Positive,
       {{10, U}, {12, U}, {14, L}}, at(8), at(20), "13:00:00-14:00:00", "08:00:00-09:00:00"},
      {"forward, unlocked at 12 with locked after it, earliest after", DirectionEnum::Positive,
       {{10, U}, {12, U}, {14, L}}, at(16), at(20), "16:00:00-17:00:00", "16:00:00-17:00:00"},
      {"reverse, empty plan", DirectionEnum::Reverse, {}, at(8), at(20), "19:00:00-20:00:00", "19:00:00-20:00:00"},
      {"reverse, first work at 12, latest end after", DirectionEnum::Reverse, {{12, L}, {15, U}}, at(8), at(20),
       "11:00:00-12:00:00", "19:00:00-20:00:00"},
      {"reverse, first work at 12, latest end before", DirectionEnum::Reverse, {{12, U}, {15, U}}, at(8), at(10),
       "09:00:00-10:00:00", "09:00:00-10:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto d = direction(c.dir);
    const auto last = boost::make_shared<algorithm::OperationAssignStrategy4LastAssignable>(d);
    const algorithm::OperationAssignStrategy4FreeTime earliestAvailable(d);
    // The innermost strategy is built without a direction. init() has to pass it down through both
    // decorators before the first placement.
    algorithm::DefaultAssignStrategy twoDeep(boost::make_shared<algorithm::DefaultAssignStrategy>(
        boost::make_shared<algorithm::OperationAssignStrategy4LastAssignable>()));
    twoDeep.init(d);
    {
      OnePlan plan(c.placed);
      EXPECT_EQ(c.last, plan.place(*last, c.earliest, c.latest));
    }
    {
      OnePlan plan(c.placed);
      EXPECT_EQ(c.last, plan.place(twoDeep, c.earliest, c.latest)) << "two decorators deep";
    }
    {
      OnePlan plan(c.placed);
      EXPECT_EQ(c.earliestAvailable, plan.place(earliestAvailable, c.earliest, c.latest));
    }
  }
}

TEST(SearchingAssignStrategies, ADirectionChangedWithoutInitIsSearchedTheWayItReads) {
  const auto d = direction(DirectionEnum::Positive);
  // The strategy is built while the pointer reads forward, and the value is then flipped without
  // init(). A direction copied at construction would give 08:00-09:00 instead of 19:00-20:00.
  const algorithm::OperationAssignStrategy4FreeTime earliestAvailable(d);
  *d = DirectionEnum::Reverse;
  OnePlan plan({});
  EXPECT_EQ("19:00:00-20:00:00", plan.place(earliestAvailable, at(8), at(20)));
}

TEST(SearchingAssignStrategies, AParameterWithoutOperationScheduleIsRefusedOrAssertion) {
  OnePlan plan({});
  const auto d = direction(DirectionEnum::Positive);
  // Passes the process piece where the placement itself is expected. "Last" answers false to this
  // and to a null pointer, while "EarliestAvailable" ends the process.
  aps::OperationAssignParameter p(at(8), at(20), plan.subject->getSchedule(ScheduleTypeEnum::processSchedule),
                                  plan.subject->getCandidateResources());
  EXPECT_FALSE(algorithm::OperationAssignStrategy4LastAssignable(d).assign(p));
  aps::OperationAssignParameter none(at(8), at(20), nullptr, plan.subject->getCandidateResources());
  EXPECT_FALSE(algorithm::OperationAssignStrategy4LastAssignable(d).assign(none));
  const algorithm::OperationAssignStrategy4FreeTime earliestAvailable(d);
  // The call runs in a child process, and the text has to match what that process writes to its
  // error output.
  EXPECT_DEATH(earliestAvailable.assign(p), "operation_schedule");
}

TEST(SearchingAssignStrategies, OneStrategySharedByEightThreadsOnSeparatePlans) {
  constexpr int kThreads = 8;
  const auto last =
      boost::make_shared<algorithm::OperationAssignStrategy4LastAssignable>(direction(DirectionEnum::Positive));
  std::string single;
  {
    OnePlan plan({{10, Status::planned}, {12, Status::planned}});
    // The result on one thread is the reference for all threads. It is checked against the known
    // time first, so that eight equally wrong answers can't pass.
    single = plan.place(*last, at(8), at(20));
  }
  ASSERT_EQ("13:00:00-14:00:00", single);

  // The plans are built on this thread (the plant installs process-wide
  // calculators); the threads only place.
  std::deque<OnePlan> plans;
  // Each thread gets its own plan and resource id, leaving the strategy as the object they share.
  // The plans are removed from the back at the end, in reverse order of construction.
  for (int i = 0; i < kThreads; ++i) plans.emplace_back(std::vector<Placed>{{10, Status::planned}, {12, Status::planned}}, "M" + std::to_string(i));
  // A starting gate: the threads wait on the shared future until all are launched, which makes
  // their placements likely to overlap.
  std::promise<void> go;
  std::shared_future<void> start = go.get_future().share();
  std::vector<std::future<std::string>> results;
  for (int i = 0; i < kThreads; ++i) {
    // The async policy forces a real thread; a deferred call would run one by one inside get().
    // `i` is copied because the loop goes on changing it.
    results.push_back(std::async(std::launch::async, [&, i] {
      start.wait();
      return plans[i].place(*last, at(8), at(20));
    }));
  }
  // Has to come before the results are collected, or get() would wait for threads that are
  // themselves still waiting.
  go.set_value();
  for (int i = 0; i < kThreads; ++i) EXPECT_EQ(single, results[i].get()) << "thread " << i;
  while (!plans.empty()) plans.pop_back();
}

}  // namespace
