// Setups and cleanups that work taken off a "Dynamic" resource left too
// short for the pieces now side by side.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <log4cplus/loglevel.h>

#include "fakes/SwitchPlant.h"
#include "kernel/strategy/ChangeoverRefresh.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Times.h"

namespace {

using namespace testsupport::timenames;
using fakes::SwitchingOperation;
using testsupport::at;
// Shortens the resource's block type, which the test uses for the one-unit free time of M1.
typedef aps::Resource::Block Block;

// P1 runs 08:00-09:00 on M1 and a P3 piece from `nextBegin`, each with a
// zero-length cleanup, as they stand once the P3 piece that lay between them
// (and gave the second one its same-product setup) is taken off. Every pair
// asks for a 30-minute setup and a 10-minute cleanup.
struct RefreshCase {
  // Feeds SCOPED_TRACE, so a failed expectation names its row of the table.
  const char* name;
  aps::Resource::DurationLogic logic;
  ptime nextBegin;
  // Length of the setup already placed in front of `next`. It lies before `nextBegin`, so a longer
  // one uses up free time and leaves the process piece where it is.
  time_duration nextSetup;
  aps::Operation::StatusEnum::Type nextStatus;
  // The count `run` must return, with a setup and a cleanup counted apart: 2 when both grow, 1
  // when only the cleanup of `first` does.
  std::size_t lengthened;
  const char* plan;     // the setup, process and cleanup pieces on M1 afterwards
  const char* warning;  // the WARN lines, one per line
};

// Writes the plan as text, in the order getAllSchedules gives, one piece as its type number,
// operation and times, such as "4 next 10:30:00-11:00:00". The expected strings use 4 for the
// setup, 3 for the process and 5 for the cleanup. The date is dropped, so a piece moved by whole
// days would read the same.
std::string piecesOf(const aps::Solution& plan) {
  std::string out;
  for (const aps::Schedule* piece : plan.getAllSchedules()) {
    if (!out.empty()) out += ", ";
    out += std::to_string(static_cast<int>(piece->type())) + " " + piece->getOperation()->getId() + " " +
           boost::posix_time::to_simple_string(piece->beginTime().time_of_day()) + "-" +
           boost::posix_time::to_simple_string(piece->endTime().time_of_day());
  }
  return out;
}

// In the first row 09:00-11:00 is free: the cleanup of `first` grows forward to 09:10 and the
// setup of `next` grows back to 10:30, while both process pieces keep their times. With 45 minutes
// of setup already there, it stays at 10:15-11:00 and only the cleanup grows.
TEST(ChangeoverRefresh, LengthensWhatTheTableAsksWhereTheFreeTimeHoldsItAndNothingElse) {
  const auto dynamic = aps::Resource::Dynamic;
  const auto planned = aps::Operation::StatusEnum::planned;
  const auto locked = aps::Operation::StatusEnum::locked;
  const std::vector<RefreshCase> cases = {
      {"the setup ends where it ended, the cleanup begins where it began", dynamic, at(11), minutes(0), planned, 2,
       "4 first 08:00:00-08:00:00, 3 first 08:00:00-09:00:00, 5 first 09:00:00-09:10:00, "
       "4 next 10:30:00-11:00:00, 3 next 11:00:00-12:00:00, 5 next 12:00:00-12:00:00", ""},
      {"no room for either: both stay", dynamic, at(9), minutes(0), planned, 0,
       "4 first 08:00:00-08:00:00, 3 first 08:00:00-09:00:00, 5 first 09:00:00-09:00:00, "
       "4 next 09:00:00-09:00:00, 3 next 09:00:00-10:00:00, 5 next 10:00:00-10:00:00",
       "changeover on resource:M1 from operation:first (ends 2021-03-04 09:00:00) to operation:next (begins "
       "2021-03-04 09:00:00): the table asks 1800s of setup, the plan holds 0s and has no room for more\n"
       "changeover on resource:M1 from operation:first (ends 2021-03-04 09:00:00) to operation:next (begins "
       "2021-03-04 09:00:00): the table asks 600s of cleanup, the plan holds 0s and has no room for more\n"},
      {"a longer setup is never shortened", dynamic, at(11), minutes(45), planned, 1,
       "4 first 08:00:00-08:00:00, 3 first 08:00:00-09:00:00, 5 first 09:00:00-09:10:00, "
       "4 next 10:15:00-11:00:00, 3 next 11:00:00-12:00:00, 5 next 12:00:00-12:00:00", ""},
      {"reported work keeps its setup", dynamic, at(11), minutes(0), locked, 1,
       "4 first 08:00:00-08:00:00, 3 first 08:00:00-09:00:00, 5 first 09:00:00-09:10:00, "
       "4 next 11:00:00-11:00:00, 3 next 11:00:00-12:00:00, 5 next 12:00:00-12:00:00", ""},
      {"a resource with static changeovers is left alone", aps::Resource::Static, at(11), minutes(0), planned, 0,
       "4 first 08:00:00-08:00:00, 3 first 08:00:00-09:00:00, 5 first 09:00:00-09:00:00, "
       "4 next 11:00:00-11:00:00, 3 next 11:00:00-12:00:00, 5 next 12:00:00-12:00:00", ""},
  };
  for (const RefreshCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets its own plant and operations, so pieces placed for one row cannot take room on
    // M1 in the next.
    fakes::SwitchPlant plant;
    SwitchingOperation first("first"), next("next");
    first.makes("P1");
    next.makes("P3");
    next.status = c.nextStatus;
    plant.resource("M1", Block(at(0), at(24), 1));
    plant.dynamic("M1", c.logic, true);
    // In the answer pair `second` is the setup and `first` the cleanup, which the warnings show as
    // 1800s and 600s.
    plant.switching->answer->second.dur = minutes(30);
    plant.switching->answer->first.dur = minutes(10);
    const time_duration none(0, 0, 0);
    plant.place(plant.schedule(first, "M1", none, hours(1), none), at(8));
    // The time given is where the setup starts, so its length is taken off first: 11:00 less 45
    // minutes places the setup at 10:15 and the process piece still begins at 11:00.
    plant.place(plant.schedule(next, "M1", c.nextSetup, hours(1), none), c.nextBegin - c.nextSetup);
    // Capturing starts only after both placements, so the records compared below come from the
    // refresh and not from building the plan.
    testsupport::LogCapture log;
    EXPECT_EQ(c.lengthened, aps::ChangeoverRefresh::run({plant.resources.at("M1")}));
    std::string warnings;
    for (const testsupport::LogCapture::Record& record : log.records()) {
      // Other levels are left out, so the refresh may log them freely. The order of the warnings
      // still counts: the setup's line comes before the cleanup's.
      if (record.level == log4cplus::WARN_LOG_LEVEL) warnings += record.message + "\n";
    }
    EXPECT_EQ(c.warning, warnings);
    EXPECT_EQ(c.plan, piecesOf(*plant.resources.at("M1")->getCurentSolution()));
  }
}

}  // namespace
