#include <string>

#include <gtest/gtest.h>

#include "DataLoaderFixture.h"
#include "algorithm/module/TimeBoundaryUpdateModule.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/obj/Operation.h"
#include "testsupport/Times.h"

namespace algorithm_test {
namespace {

using testsupport::at;
using testsupport::onDay;

class TimeBoundaryUpdate : public DataLoaderTest {};

// Operations inside, before and after a horizon of day 1 08:00 to day 3
// 08:00, loaded by the whole data loader, which runs the update itself.
TEST_F(TimeBoundaryUpdate, WindowsAreFittedIntoTheHorizonFromTheInputWindows) {
  writeOrders();
  writeInput("operation.json", "[" +
                                   op("IN", R"(, "earliestBeginTime": "2021-03-04 10:00:00",
                                               "latestEndTime": "2021-03-05 10:00:00")") +
                                   "," +
                                   op("WIDE", R"(, "earliestBeginTime": "2021-03-01 00:00:00",
                                                 "latestEndTime": "2021-03-20 00:00:00")") +
                                   "]");
  writeInput("resource.json", "{}");
  aps::ApsContext context;
  context.schedulingParameter->beginTime = at(8);
  context.schedulingParameter->endTime = onDay(3, 8);
  makeLoader()->processSpec(&context);

  const aps::Operation& inside = *context.operations.front();
  const aps::Operation& wide = *context.operations.back();
  EXPECT_EQ(at(10), inside.getEarliestStart());
  EXPECT_EQ(onDay(2, 10), inside.getLatestEnd());
  EXPECT_EQ(at(8), wide.getEarliestStart());
  EXPECT_EQ(onDay(3, 8), wide.getLatestEnd());

  // A wider horizon widens the window again, and a window narrowed by an
  // earlier step starts again from the input window.
  context.schedulingParameter->beginTime = onDay(-1, 0);
  context.schedulingParameter->endTime = onDay(10, 0);
  context.operations.front()->setEarliestStart(at(12));
  algorithm::TimeBoundaryUpdateModule update;
  update.process(&context);
  EXPECT_EQ(at(10), inside.getEarliestStart());
  EXPECT_EQ(onDay(-1, 0), wide.getEarliestStart());
  EXPECT_EQ(onDay(10, 0), wide.getLatestEnd());
}

}  // namespace
}  // namespace algorithm_test
