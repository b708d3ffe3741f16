// Placing work reported from the shop floor: "fixedProcessBeginTime" writes
// the pieces' blocks at the reported begin instead of searching.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "algorithm/strategy/OperationAssignStrategy4FixedBeginTime.h"
#include "fakes/SwitchPlant.h"
#include "kernel/strategy/OperationAssignParameter.h"
#include "testsupport/Times.h"

namespace {

using namespace testsupport::timenames;
using aps::OperationSchedule;
using aps::ScheduleTypeEnum;
using fakes::SwitchingOperation;
using testsupport::at;
// Places a setup, process and cleanup piece on a plant with a given calendar and compares the
// resulting blocks as text. Each test builds the resource with calendar(), gets a schedule from
// the plant, calls the strategy through run() and reads the pieces back with blockText(). The
// strategy writes into the schedule it is given, so the pieces are worth reading only after run()
// has returned true.
typedef aps::Resource::Block Block;

// "begin-end" of a piece's slots (all of them), "-" for an empty block,
// "none" for an absent piece.
std::string blockText(const OperationSchedule& s, ScheduleTypeEnum::Type type) {
  // Keeps two cases apart: a piece that does not exist, and one that exists but has no time. Only
  // the time of day is printed, so a slot on the wrong date would look the same.
  const aps::Schedule* piece = s.getSchedule(type);
  if (!piece) return "none";
  const Block& b = piece->getTimeBlock()->getTimeBlock();
  if (b.empty()) return "-";
  std::string out;
  for (const auto& slot : b.time_slots_) {
    if (!out.empty()) out += ",";
    out += boost::posix_time::to_simple_string(slot.begin_time_.time_of_day()) + "-" +
           boost::posix_time::to_simple_string(slot.end_time_.time_of_day());
  }
  return out;
}

// Each span becomes a block of its own, whose first slot is taken over. A span must therefore
// yield a slot, since front() on an empty container is undefined.
Block calendar(std::vector<std::pair<ptime, ptime>> spans) {
  Block::TimeSlotsType slots;
  for (const auto& s : spans) slots.push_back(Block(s.first, s.second, 1).time_slots_.front());
  return Block(std::move(slots));
}

// Without a limit the parameter gets a default ptime, which is not_a_date_time. The begin passed
// is that of the process, so a setup piece may lie before it.
bool run(const aps::OperationAssignStrategy& strategy, const boost::shared_ptr<OperationSchedule>& s, ptime begin,
         ptime end, ptime limit = ptime()) {
  aps::OperationAssignParameter p(begin, end, s.get(), s->getCandidateResources(), limit);
  return strategy.assign(p);
}

// At 09:00 the ten-minute setup is counted back to 08:50 and the cleanup runs from the process end
// at 10:00 to 10:10. A begin of 12:30 falls in the break between 12:00 and 13:00 and is refused,
// not moved on to 13:00.
TEST(FixedBeginTimeAssign, ProcessAtBeginSetupEndingThereCleanupAfterTheProcess) {
  fakes::SwitchPlant plant;
  plant.resource("M1", calendar({{at(8), at(12)}, {at(13), at(17)}}));
  const algorithm::OperationAssignStrategy4FixedBeginTime strategy;
  struct Case {
    const char* name;
    ptime begin;
    bool placed;
    const char* setup;
    const char* process;
    const char* cleanup;
  };
  for (const Case& c : {
           Case{"in working time", at(9), true, "08:50:00-09:00:00", "09:00:00-10:00:00", "10:00:00-10:10:00"},
           Case{"begin in non-working time", at(12, 30), false, "", "", ""},
       }) {
    SCOPED_TRACE(c.name);
    // Operation and schedule are made anew for each case, so no block from an earlier case can be
    // read by mistake.
    SwitchingOperation op;
    const auto s = plant.schedule(op, "M1", minutes(10), hours(1), minutes(10));
    ASSERT_EQ(c.placed, run(strategy, s, c.begin, at(23)));
    if (!c.placed) continue;
    EXPECT_EQ(c.setup, blockText(*s, ScheduleTypeEnum::setupSchedule));
    EXPECT_EQ(c.process, blockText(*s, ScheduleTypeEnum::processSchedule));
    EXPECT_EQ(c.cleanup, blockText(*s, ScheduleTypeEnum::cleanupSchedule));
  }
}

TEST(FixedBeginTimeAssign, WithoutSetupAndCleanupOnlyTheProcessIsSet) {
  fakes::SwitchPlant plant;
  plant.resource("M1", calendar({{at(8), at(17)}}));
  SwitchingOperation op;
  // The absent durations leave setup and cleanup without a piece, hence "none" and not "-". The
  // process still starts at 09:00, although the resource is open from 08:00.
  const auto s = plant.schedule(op, "M1", boost::none, hours(1), boost::none);
  ASSERT_TRUE(run(algorithm::OperationAssignStrategy4FixedBeginTime(), s, at(9), at(23)));
  EXPECT_EQ("none | 09:00:00-10:00:00 | none", blockText(*s, ScheduleTypeEnum::setupSchedule) + " | " +
                                                   blockText(*s, ScheduleTypeEnum::processSchedule) + " | " +
                                                   blockText(*s, ScheduleTypeEnum::cleanupSchedule));
}

}  // namespace
