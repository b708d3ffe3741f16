// The backward re-planning module inside this process: its two names, its
// settings, which end counts as early, what it refuses before it changes
// anything and what an empty backlog shows. The re-placements themselves run
// in whole programs (QebPluginRunTest.cpp), where the library's strategies
// that the module creates by name exist.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

#include <boost/make_shared.hpp>
#include <log4cplus/loglevel.h>

#include "fakes/PlannedOperation.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/DirectionEnum.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "kernel/strategy/OperationAssignStrategy.h"
#include "kernel/strategy/ResourceCompareStrategy.h"
#include "libkestrel/module/Module.h"
#include "module/AutoAdjustThatOperationsOverDeliveryByDueDate.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace {

using aps::AutoAdjustThatOperationsOverDeliveryByDueDate;
using boost::posix_time::microseconds;
using boost::posix_time::milliseconds;
using boost::posix_time::ptime;

// Stand-ins for the algorithm library's "lastScheduled" and
// "EarliestAvailable", which the module creates by name; registered in this
// test process only.
struct NoPreference : aps::ResourceCompareStrategy {
  double getCompareValue(const CompareParameter&) const override { return 0.0; }
};
// Overrides nothing, which is enough here: the tests that run the module to its end give it no
// candidate, so nothing is ever assigned.
struct NoTime : aps::OperationAssignStrategy {};

// The registers are shared by the whole process and several tests call this, so the flag lets the
// registration happen once whatever order the tests run in.
void registerStandIns() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::RESOURCE_COMPARE)
      .regClassWithFactory("lastScheduled", new objweave::ObjFactoryT<NoPreference>(Json::Value()));
  aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::ASSIGN_STRATEGY)
      .regClassWithFactory("EarliestAvailable", new objweave::ObjFactoryT<NoTime>(Json::Value()));
}

// A backlog operation that keeps what the module writes on it.
class TrackedOperation : public fakes::PlannedOperation {
 public:
  using fakes::PlannedOperation::PlannedOperation;
  // The overrides store into plain fields, so a test can compare what the module wrote with what
  // it left alone. An untouched operation keeps a null record.
  void setStatus(StatusEnum::Type s) override { status = s; }
  const boost::shared_ptr<LastScheduleInfo>& getLastScheduledInfo() const override { return record; }
  void setLastScheduledInfo(const boost::shared_ptr<LastScheduleInfo>& info) override { record = info; }
  // Empty unless a test fills it, which the module sees as an operation without placed children.
  const std::vector<boost::shared_ptr<aps::Operation>>& getSplittedOperations() const override { return children; }
  ptime getLatestEnd() const override { return latestEnd; }
  boost::shared_ptr<LastScheduleInfo> record;
  std::vector<boost::shared_ptr<aps::Operation>> children;
  ptime latestEnd;
};

// A context whose parameter has a selection strategy planning forwards.
void giveSelection(aps::ApsContext& context) {
  // The strategy has to be in place before the direction is set, because setting the direction
  // also hands it to the strategy held at that moment.
  context.schedulingParameter->sortStrategyForOperation = boost::make_shared<aps::DefaultOperationSelectStrategy>();
  context.schedulingParameter->setDirection(aps::DirectionEnum::Positive);
}

// Builds the one-key JSON object from which the register picks the class by its key: name "x" with
// the default settings becomes {"x": {}}. The settings must themselves be valid JSON.
boost::shared_ptr<libkestrel::Module> moduleNamed(const std::string& name, const std::string& settings = "{}") {
  return aps::RegistersManager::createObj<boost::shared_ptr<libkestrel::Module>>(
      aps::RegistersKey::MODULE, "{\"" + name + "\": " + settings + "}");
}

// The tests that run the module once pick one name by index, so that between them both names are
// run.
const char* const kNames[] = {"autoAdjustThatOperationsOverDeliveryByDueDate",
                              "autoAdjustThatOperationsSatisfyDeliveryByLatestEnd"};

// The module is created through the register, as a configuration would do it, and not constructed
// directly, because only then does it get a name to report.
TEST(AutoAdjustModule, BothNamesMakeTheOneClassAndEachReportsItsOwn) {
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    const auto module = moduleNamed(name);
    ASSERT_NE(nullptr, module);
    EXPECT_NE(nullptr, dynamic_cast<AutoAdjustThatOperationsOverDeliveryByDueDate*>(module.get()));
    EXPECT_EQ(name, module->getModuleName());
  }
}

TEST(AutoAdjustModule, ResourceSortSettingsComeFromTheResourceCompareRegister) {
  registerStandIns();
  AutoAdjustThatOperationsOverDeliveryByDueDate unset;
  testsupport::decodeInto(testsupport::parseJson("{}"), unset);
  EXPECT_EQ(nullptr, unset.sortStrategyForResource);

  AutoAdjustThatOperationsOverDeliveryByDueDate set;
  testsupport::decodeInto(
      testsupport::parseJson(R"({"sortStrategyForResource": {"strategies": [{"lastScheduled": {}}]}})"), set);
  ASSERT_NE(nullptr, set.sortStrategyForResource);

  // The message has to name the offending key, so the test would notice a failure that comes from
  // something else, such as the empty strategy list.
  AutoAdjustThatOperationsOverDeliveryByDueDate strict;
  const testsupport::Thrown thrown = testsupport::thrownBy([&] {
    testsupport::decodeInto(
        testsupport::parseJson(R"({"sortStrategyForResource": {"strategies": [], "weights": [1]}})"), strict);
  });
  EXPECT_NE(std::string::npos, thrown.what.find("unknown json key:[weights]")) << thrown.what;
}

TEST(AutoAdjustModule, OnlyAnEndMoreThan999MicrosecondsBeforeTheLatestEndMayMove) {
  using boost::posix_time::neg_infin;
  using boost::posix_time::not_a_date_time;
  using boost::posix_time::pos_infin;
  // One fixed moment serves all rows, since only the distance between the two times matters.
  const ptime t = testsupport::at(12);
  const struct {
    const char* scene;
    ptime latestEnd;
    ptime end;
    // The expected answer: true where the operation counts as early enough to be placed again.
    bool moves;
  } rows[] = {
      {"at the latest end", t, t, false},
      {"999 microseconds before", t, t - microseconds(999), false},
      {"1 millisecond before", t, t - milliseconds(1), true},
      {"after the latest end", t, t + milliseconds(5), false},
      {"latest end not a date", ptime(not_a_date_time), t, true},
      {"end not a date", t, ptime(not_a_date_time), true},
      {"latest end +infinity", ptime(pos_infin), t, true},
      {"end -infinity", t, ptime(neg_infin), true},
      {"both +infinity", ptime(pos_infin), ptime(pos_infin), true},
      {"both -infinity", ptime(neg_infin), ptime(neg_infin), true},
      {"latest end -infinity", ptime(neg_infin), t, false},
      {"end +infinity", t, ptime(pos_infin), false},
  };
  // The scene is printed with a failure, as the rows share one assertion.
  for (const auto& row : rows) {
    EXPECT_EQ(row.moves, AutoAdjustThatOperationsOverDeliveryByDueDate::endsBeforeLatestEnd(row.latestEnd, row.end))
        << row.scene;
  }
}

// The check has to come before the clone and before the backlog walk; the assertions look at the
// operation and at the scheduling parameter to prove that neither was touched.
TEST(AutoAdjustModule, WithoutASelectionStrategyItStopsNamingItselfBeforeAnyChange) {
  registerStandIns();
  aps::ApsContext context;
  // A backlog operation is needed here: with an empty backlog nothing could show whether the walk
  // had started.
  const auto waiting = boost::make_shared<TrackedOperation>("OP1");
  context.backlogOperations.push_back(waiting);
  // Only the strategy is removed; the scheduling parameter itself stays, so this reaches the
  // second half of the module's condition.
  context.schedulingParameter->sortStrategyForOperation.reset();
  // These are kept as pointers, so the later comparisons ask for the very same objects and not
  // merely equal values.
  const auto direction = context.schedulingParameter->scheduleDirection;
  const auto assign = context.schedulingParameter->assignStrategyForOperation;

  // Both names run on the same context, so the second run also shows that the first left it as it
  // was.
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    const auto module = moduleNamed(name);
    const testsupport::Thrown thrown = testsupport::thrownBy([&] { module->processImp(&context); });
    ASSERT_TRUE(thrown.thrown);
    EXPECT_EQ("std::runtime_error", thrown.type);
    // The message starts with the name the module was made under, hence a different text in each
    // round.
    EXPECT_EQ(std::string(name) + ": the context's scheduling parameter holds no operation selection strategy",
              thrown.what);
    EXPECT_EQ(aps::Operation::StatusEnum::planned, waiting->status) << "not marked complete";
    EXPECT_EQ(nullptr, waiting->record) << "no last-schedule record";
    EXPECT_EQ(direction, context.schedulingParameter->scheduleDirection);
    EXPECT_EQ(assign, context.schedulingParameter->assignStrategyForOperation);
  }
}

TEST(AutoAdjustModule, AnEmptyBacklogShowsAOneStepBarAndBareLinesAndGivesTheSelectionItsDirectionBack) {
  registerStandIns();
  aps::ApsContext context;
  giveSelection(context);
  // Kept to show afterwards that the context still holds the same strategy object and to read the
  // direction it was left with.
  const auto selection = context.schedulingParameter->sortStrategyForOperation;
  testsupport::LogCapture log;
  testing::internal::CaptureStdout();
  moduleNamed(kNames[1])->processImp(&context);
  const std::string out = testing::internal::GetCapturedStdout();

  // Just the scale and no asterisk: the bar is created with one step for an empty list, but the
  // loop that advances it never runs.
  EXPECT_EQ("\n0%   10   20   30   40   50   60   70   80   90   100%\n"
            "|----|----|----|----|----|----|----|----|----|----|\n",
            out)
      << "a bar for one step, which never comes";
  const auto records = log.records();
  // Exactly two records, the refused line before the succeeded one, each ending at its colon
  // because no id was collected.
  ASSERT_EQ(2u, records.size()) << log.text();
  EXPECT_EQ(log4cplus::INFO_LOG_LEVEL, records[0].level);
  EXPECT_EQ("贴最晚结束时间倒排失败工序:", records[0].message);
  EXPECT_EQ(log4cplus::INFO_LOG_LEVEL, records[1].level);
  EXPECT_EQ("贴最晚结束时间倒排成功工序:", records[1].message);

  EXPECT_EQ(selection, context.schedulingParameter->sortStrategyForOperation);
  // Compares pointers: the strategy must hold the context's own direction object again, not the
  // reversed one of the clone.
  EXPECT_EQ(context.schedulingParameter->scheduleDirection, selection->direction)
      << "the clone shares the selection strategy; a later forward solve must not pop successors first";
  EXPECT_EQ(aps::DirectionEnum::Positive, *context.schedulingParameter->scheduleDirection)
      << "the context's own direction value is left";
}

// Uses two operations that must both be kept out of the re-placement, for different reasons and
// with different traces left on them.
TEST(AutoAdjustModule, ChildrenWithoutPlacementArePassedOverAndLockedOperationsLeftAlone) {
  registerStandIns();
  aps::ApsContext context;
  giveSelection(context);
  const auto unplaced = boost::make_shared<TrackedOperation>("UNPLACED");
  // This time can reach the record only through the branch for operations without a placed child.
  unplaced->latestEnd = testsupport::at(17);
  // One child without a placement and one null entry, the two cases that placedChildren passes
  // over.
  unplaced->children = {boost::make_shared<TrackedOperation>("UNPLACED-1"), nullptr};
  const auto locked = boost::make_shared<TrackedOperation>("LOCKED");
  locked->status = aps::Operation::StatusEnum::locked;
  context.backlogOperations = {unplaced, locked};

  testsupport::LogCapture log;
  testing::internal::CaptureStdout();
  moduleNamed(kNames[0])->processImp(&context);
  // Ends the capture and drops the text, since the bar is not what this test is about.
  testing::internal::GetCapturedStdout();

  EXPECT_TRUE(log.contains(log4cplus::INFO_LOG_LEVEL, "贴最晚结束时间倒排成功工序:")) << log.text();
  // Neither result line may carry the id, so the operation was neither moved nor refused.
  EXPECT_FALSE(log.contains("UNPLACED")) << "no candidate without a placed child\n" << log.text();
  // Status and record are written before the module looks for a bound, so an operation that is no
  // candidate still has them.
  EXPECT_EQ(aps::Operation::StatusEnum::complete, unplaced->status) << "looked at";
  ASSERT_NE(nullptr, unplaced->record);
  EXPECT_EQ(testsupport::at(17), unplaced->record->processEnd) << "its own latest end, as without children";
  EXPECT_TRUE(unplaced->record->resourceIds.empty());
  EXPECT_EQ(aps::Operation::StatusEnum::locked, locked->status);
  // The lock is tested before anything is written, so not even an empty record is created.
  EXPECT_EQ(nullptr, locked->record);
}

}  // namespace
