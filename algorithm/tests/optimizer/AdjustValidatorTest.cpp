// The adjustable-date validator: its table file, which operations it lets
// move, and which moves it lets stand.
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <boost/pointer_cast.hpp>
#include <log4cplus/loglevel.h>

#include "algorithm/localOptimizer/validator/AdjustValidatorForAvailableDates.h"
#include "algorithm/registers/AdjustValidatorModules.h"
#include "evaluation/ScoredPlan.h"
#include "objweave/ParseErrorException.h"
#include "testsupport/Json.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDirTest.h"
#include "testsupport/Thrown.h"

namespace {

using algorithm::AdjustValidatorForAvailableDates;
using evaluationtest::ScoredPlan;
using testsupport::day;
using testsupport::onDay;

// M1 moves day 1 to days 2 and 3 (given in two objects) and keeps day 4
// with no to-day; M2 moves day 2 to day 1. M3 is not in the table.
const char* const kAvailableDatesFile = R"([
    {"resourceId": "M1", "adjustableDates": [{"2021-03-04": ["2021-03-05"]}, {"2021-03-04": ["2021-03-06"]}]},
    {"resourceId": "M2", "adjustableDates": [{"2021-03-05": ["2021-03-04"]}]},
    {"resourceId": "M1", "adjustableDates": [{"2021-03-07": []}]},
    {"resourceId": "M3"}])";

class AvailableDates : public testsupport::TempDirTest {
 protected:
  // The folder made here is also the context's input folder, so a test that writes "input/..."
  // writes where init() will read. The three machines exist before a test body starts, because
  // placed() looks them up with at(), which throws for an id missing from this list.
  void SetUp() override {
    TempDirTest::SetUp();
    boost::filesystem::create_directories("input");
    plan.context.inputFolder = "input";
    for (const char* id : {"M1", "M2", "M3"}) machines[id] = plan.resource(id);
  }

  // A validator made by name, as an optimiser's "validators" list makes it.
  static boost::shared_ptr<AdjustValidatorForAvailableDates> made(const std::string& settings = "{}") {
    testing::internal::CaptureStdout();
    objweave::JsonDecodeBinder decoder;
    decoder.setLenient(false);
    // Empty settings leave the defaults in force: the file adjustableDates.json in the input
    // folder, with dates checked. The table is not read here but in init(), so a test can start a
    // log capture between the two steps.
    boost::shared_ptr<AdjustValidatorForAvailableDates> validator(
        aps::Singleton<algorithm::AdjustValidatorModules>::instance().createObj<AdjustValidatorForAvailableDates>(
            "adjustableDateValidator", testsupport::parseJson(settings), &decoder));
    testing::internal::GetCapturedStdout();
    return validator;
  }

  // An operation placed from `hour` on `day` on the machine, and a
  // checkpoint on `savedDay` on `savedOn` unless that is empty.
  boost::shared_ptr<aps::Operation> placed(const std::string& id, const char* on, int onDayNumber,
                                           const char* savedOn = nullptr, int savedDay = 0) {
    const boost::shared_ptr<aps::Operation> operation = plan.operation(id);
    if (savedOn) {
      // The checkpoint is placed first and the current placement last, so the operation ends up
      // standing on `on` while the checkpoint keeps the old day and machine. Both run from 9 to 10
      // o'clock, which leaves day and resource as the differences a test can make.
      const ptime begin = onDay(savedDay, 9);
      operation->setOrignalSchedule(plan.place(operation, machines.at(savedOn), begin, begin + hours(1), {}, false));
    }
    const ptime begin = onDay(onDayNumber, 9);
    plan.place(operation, machines.at(on), begin, begin + hours(1), {}, false);
    return operation;
  }

  ScoredPlan plan;
  std::map<std::string, boost::shared_ptr<aps::Resource>> machines;
  using ptime = boost::posix_time::ptime;
  static boost::posix_time::hours hours(int count) { return boost::posix_time::hours(count); }
};

// 2021-03-04 is day 1, so 2021-03-07 is day 4. Both records of M1, and both objects for day 1
// inside the first, end in one entry. Day 4 keeps its key with no to-days, and M3, whose record
// has no dates, becomes a key with an empty map.
TEST_F(AvailableDates, TheFileMergesIntoOneTableAndReadingItAgainChangesNothing) {
  writeFile("input/adjustableDates.json", kAvailableDatesFile);
  const auto validator = made();
  validator->init(&plan.context);
  const AdjustValidatorForAvailableDates::Table expected = {
      {"M1", {{day(1), {day(2), day(3)}}, {day(4), {}}}}, {"M2", {{day(2), {day(1)}}}}, {"M3", {}}};
  EXPECT_EQ(expected, validator->getTable());
  // Dates from the first reading must neither pile up nor get lost when the same validator is
  // initialised a second time.
  validator->init(&plan.context);
  EXPECT_EQ(expected, validator->getTable());
}

TEST_F(AvailableDates, AMoveStandsWhenItKeepsItsDayOrGoesToAToDayOfTheResourceItNowStandsOn) {
  writeFile("input/adjustableDates.json", kAvailableDatesFile);
  const auto validator = made();
  validator->init(&plan.context);
  // The from-day comes from the checkpoint, the to-day and the resource from the current
  // placement. An operation saved on M1 day 1 and now on M2 day 2 is looked up under M2, which
  // lists day 2 but not day 1 as a from-day, so it is refused although M1 would allow day 1 to day
  // 2. An unchanged day passes without any entry, and so does an operation with no checkpoint to
  // compare with.
  const struct {
    const char* scene;
    const char* savedOn;
    int savedDay;
    const char* on;
    int onDayNumber;
    bool valid;
  } rows[] = {
      {"same day, resource not in the table", "M3", 5, "M3", 5, true},
      {"same day, a from-day without to-days", "M1", 4, "M1", 4, true},
      {"day 1 to day 2 on M1", "M1", 1, "M1", 2, true},
      {"day 1 to day 3: the second object of the record", "M1", 1, "M1", 3, true},
      {"day 1 to day 4: no such to-day", "M1", 1, "M1", 4, false},
      {"day 2 is no from-day of M1", "M1", 2, "M1", 1, false},
      {"moved to M2: judged by M2's table", "M1", 1, "M2", 2, false},
      {"moved to M2 from day 2 to day 1", "M1", 2, "M2", 1, true},
      {"to a resource not in the table", "M1", 1, "M3", 2, false},
      {"no checkpoint", nullptr, 0, "M1", 5, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.scene);
    const auto operation = placed(row.scene, row.on, row.onDayNumber, row.savedOn, row.savedDay);
    EXPECT_EQ(row.valid, validator->validate({operation}));
    // The operation in front goes from day 1 to day 4 on M1, whose to-days for day 1 are 2 and 3.
    // One refusal is enough to refuse the whole list, even in the rows whose own operation is
    // valid.
    EXPECT_FALSE(validator->validate({placed("refused", "M1", 4, "M1", 1), operation})) << "the first refusal ends it";
  }
}

TEST_F(AvailableDates, OnlyPlacedUnlockedOperationsBeginningOnAFromDayOfTheirResourceMayMove) {
  writeFile("input/adjustableDates.json", kAvailableDatesFile);
  const auto checking = made();
  // Turning the check off drops the question of dates; the conditions on status and placement
  // remain, as the last two rows show.
  const auto unchecked = made(R"({"checkDates": false})");
  checking->init(&plan.context);
  unchecked->init(&plan.context);
  // Placed like the first row, on a from-day of M1, so its status alone can be what refuses it.
  const auto locked = placed("locked", "M1", 1);
  locked->setStatus(aps::Operation::StatusEnum::locked);
  const struct {
    const char* scene;
    boost::shared_ptr<aps::Operation> operation;
    bool checked;
    bool notChecked;
  } rows[] = {
      {"from-day 1 on M1", placed("a", "M1", 1), true, true},
      {"from-day 4 on M1, no to-day", placed("b", "M1", 4), true, true},
      {"day 2 is no from-day of M1", placed("c", "M1", 2), false, true},
      {"M3 has no from-day", placed("d", "M3", 1), false, true},
      {"locked", locked, false, false},
      {"not placed", plan.operation("e"), false, false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(row.checked, checking->adjustable(row.operation)) << row.scene;
    EXPECT_EQ(row.notChecked, unchecked->adjustable(row.operation)) << row.scene;
  }
  // Day 5 is no to-day of day 1 on M1, so a validator that checks dates would refuse this move.
  EXPECT_TRUE(unchecked->validate({placed("moved", "M1", 5, "M1", 1)})) << "every move stands unchecked";
}

TEST_F(AvailableDates, WithoutAFileTheSearchIsToldAndNothingMayMoveToAnotherDay) {
  for (const char* settings : {"{}", R"({"checkDates": false})"}) {
    SCOPED_TRACE(settings);
    const auto validator = made(settings);
    // Started after the validator is made, so the records below come from init() alone.
    testsupport::LogCapture log;
    validator->init(&plan.context);
    std::vector<std::string> errors;
    for (const auto& record : log.records()) {
      if (record.level == log4cplus::ERROR_LOG_LEVEL) errors.push_back(record.message);
    }
    EXPECT_EQ(std::vector<std::string>{"资源可调整日期范围文件:input/adjustableDates.json文件没找到！"}, errors);
    EXPECT_TRUE(validator->getTable().empty());
  }
  // The setting replaces the default file name. This file is not there either, and init() still
  // returns instead of throwing.
  const auto validator = made(R"({"adjustableDatesFile": "other.json"})");
  validator->init(&plan.context);
  // With an empty table no day is a from-day, so nothing may be picked for a move. validate()
  // still accepts an unchanged day, since that needs no entry, and refuses day 1 to day 2.
  EXPECT_FALSE(validator->adjustable(placed("a", "M1", 1)));
  EXPECT_TRUE(validator->validate({placed("same", "M1", 1, "M1", 1)}));
  EXPECT_FALSE(validator->validate({placed("moved", "M1", 2, "M1", 1)}));
}

TEST_F(AvailableDates, ABadFileEndsTheRunNamingFileAndKey) {
  // Each reason is a fragment searched for in the message, so its spelling has to match the thrown
  // text exactly.
  const struct {
    const char* content;
    const char* reason;
  } rows[] = {
      {R"([{"resourceId": "M1", "adjustableDates": [["2021-03-04"]]}])", "shoulbe be a object"},
      {R"([{"resourceId": "M1", "x": 1}])", "unknown json key:[x]"},
      {R"([{"adjustableDates": []}])", "not found"},
      {R"({"resourceId": "M1"})", "should be a list"},
      {R"([{"resourceId": "M1", "adjustableDates": [{"2021-03-04": "2021-03-05"}]}])", "should be a list"},
      {R"([{"resourceId": "M1", "adjustableDates": [{"2021-03-04": ["soon"]}]}])", "soon"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.content);
    writeFile("input/dates.json", row.content);
    // Switching the date check off does not skip the reading: a malformed file is an error with
    // either setting.
    for (const char* check : {"true", "false"}) {
      const auto validator = made(std::string(R"({"adjustableDatesFile": "dates.json", "checkDates": )") + check + "}");
      const testsupport::Thrown thrown = testsupport::thrownBy([&] { validator->init(&plan.context); });
      ASSERT_TRUE(thrown.thrown);
      EXPECT_NE(std::string::npos, thrown.what.find(row.reason)) << thrown.what;
      EXPECT_NE(std::string::npos, thrown.what.find("input/dates.json")) << thrown.what;
      // A failed reading leaves no partly filled table behind.
      EXPECT_TRUE(validator->getTable().empty());
    }
  }
}

}  // namespace
