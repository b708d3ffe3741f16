// The shop floor's records: merging one operation's records into the one
// that is placed, and what decoding the file refuses, logs and changes.
#include <gtest/gtest.h>

#include <optional>

#include <boost/make_shared.hpp>
#include <log4cplus/loglevel.h>

#include "feedback/FeedbackPlant.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "libkestrel/time/TimeFormat.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Thrown.h"

namespace algorithm_test {
namespace {

using boost::posix_time::ptime;
using testsupport::onDay;

// GoogleTest builds a new fixture for each test, so a test may change operations, tags or the plan
// in `context` without affecting the others. Within one test the table rows share that one
// context.
class FeedbackRecords : public FeedbackPlant {
 protected:
  void SetUp() override {
    // The base has to run first: it creates M1 to M3 and the routing extras that planAll then
    // plans with.
    FeedbackPlant::SetUp();
    planAll(context);
  }
};

// A null pointer is how a record says that a time was not reported. It shows as "-", so a missing
// time fails the comparison as text instead of being dereferenced.
std::string shown(const boost::shared_ptr<ptime>& time) {
  return time ? libkestrel::time2str(*time) : std::string("-");
}

TEST_F(FeedbackRecords, MergingFillsTheMissingTimesFromTheDurationOnTheReportedResource) {
  // An optional left empty here leaves the matching pointer of the record null.
  struct Report {
    const char* resource;
    std::optional<ptime> begin, end, current;
    std::optional<double> quantity;
    std::optional<float> progress;
  };
  struct Row {
    const char* name;
    double operationQuantity;  // B_0 takes one hour a unit on M1
    std::vector<Report> reports;
    const char* begin;
    const char* end;
    double quantity;
  };
  // `now` stands for the plan's begin and decides only the row without any time: 09:00 less the
  // two hours of work gives 07:00.
  const ptime t = onDay(1, 12);
  const ptime now = onDay(1, 9);
  // With quantity 2 the work lasts two hours on M1. A lone end of 12:00 gives a begin of 10:00,
  // and a lone begin of 12:00 an end of 14:00. A current time serves as the missing end and goes
  // before the duration: begin 08:00 with current time 12:00 ends at 12:00, not at 10:00. A given
  // quantity goes before progress: 12 stays 12, though 0.5 of 80 would be 40. In the last row
  // 11:00 less two hours gives 09:00, and the quantity stays 2 instead of adding up to 4.
  const Row rows[] = {
      {"current time only, 2 h", 2, {{"M1", {}, {}, t, {}, {}}}, "2021-03-04 10:00:00", "2021-03-04 12:00:00", 2},
      {"end only", 2, {{"M1", {}, t, {}, {}, {}}}, "2021-03-04 10:00:00", "2021-03-04 12:00:00", 2},
      {"begin only", 2, {{"M1", t, {}, {}, {}, {}}}, "2021-03-04 12:00:00", "2021-03-04 14:00:00", 2},
      {"no times: ends at the plan's begin", 2, {{"M1", {}, {}, {}, {}, {}}}, "2021-03-04 07:00:00",
       "2021-03-04 09:00:00", 2},
      {"both kept", 2, {{"M1", onDay(1, 8), onDay(1, 8, 10), {}, {}, {}}}, "2021-03-04 08:00:00",
       "2021-03-04 08:10:00", 2},
      {"current time ends a report with a begin", 2, {{"M1", onDay(1, 8), {}, t, {}, {}}}, "2021-03-04 08:00:00",
       "2021-03-04 12:00:00", 2},
      {"progress 0.5 of 80", 80, {{"M1", onDay(1, 8), t, {}, {}, 0.5f}}, "2021-03-04 08:00:00",
       "2021-03-04 12:00:00", 40},
      {"no quantity, no progress: the whole quantity", 80, {{"M1", onDay(1, 8), t, {}, {}, {}}},
       "2021-03-04 08:00:00", "2021-03-04 12:00:00", 80},
      {"quantity given", 80, {{"M1", onDay(1, 8), t, {}, 12.0, 0.5f}}, "2021-03-04 08:00:00", "2021-03-04 12:00:00",
       12},
      {"no main candidate on the resource: no duration", 2, {{"M3", {}, t, {}, {}, {}}}, "2021-03-04 12:00:00",
       "2021-03-04 12:00:00", 2},
      {"two reports: the last one's times", 2,
       {{"M2", onDay(1, 8), onDay(1, 9), {}, {}, 1.0f}, {"M1", {}, onDay(1, 11), {}, {}, {}}},
       "2021-03-04 09:00:00", "2021-03-04 11:00:00", 2},
  };
  aps::Operation& b = *find(context, "B_0");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // All rows work on the same B_0, so each sets the quantity anew; it drives both the duration
    // and the quantity expected when none is reported.
    b.setQuantity(row.operationQuantity);
    std::vector<algorithm::Feedback> records;
    for (const Report& report : row.reports) {
      algorithm::Feedback record;
      record.operation = &b;
      record.resource = resourceOf(context, report.resource);
      if (report.begin) record.processBeginTime = boost::make_shared<ptime>(*report.begin);
      if (report.end) record.processEndTime = boost::make_shared<ptime>(*report.end);
      if (report.current) record.currentTime = boost::make_shared<ptime>(*report.current);
      if (report.quantity) record.quantity = boost::make_shared<double>(*report.quantity);
      if (report.progress) record.operationProcess = boost::make_shared<float>(*report.progress);
      records.push_back(record);
    }
    // The order of the vector matters: the last record supplies the resource and the times.
    const algorithm::Feedback merged = algorithm::toFeedback(records, now);
    EXPECT_EQ(row.begin, shown(merged.processBeginTime));
    EXPECT_EQ(row.end, shown(merged.processEndTime));
    // ASSERT guards the dereference below; when it fails, the remaining rows do not run.
    ASSERT_TRUE(merged.quantity);
    EXPECT_DOUBLE_EQ(row.quantity, *merged.quantity);
    // The merged progress is 1 whatever was reported, because the quantity already contains it:
    // 0.5 of 80 has become 40 finished in full.
    ASSERT_TRUE(merged.operationProcess);
    EXPECT_EQ(1.0f, *merged.operationProcess);
    EXPECT_EQ(records.back().resource, merged.resource);
    // Copied records share the float behind the pointer, so the merge must give its result a new
    // one. Writing 1 through the shared pointer would change the caller's record as well.
    if (row.reports.back().progress) {
      EXPECT_EQ(*row.reports.back().progress, *records.back().operationProcess) << "the records keep theirs";
    }
  }
}

// The bad value sits in the first record and the last one is valid, so checking only the record
// that supplies the times would not pass.
TEST_F(FeedbackRecords, AProgressOutsideZeroToOneInAnyRecordIsRefused) {
  algorithm::Feedback wrong;
  wrong.operation = find(context, "B_0");
  wrong.resource = resourceOf(context, "M1");
  wrong.operationProcess = boost::make_shared<float>(1.5f);
  algorithm::Feedback right = wrong;
  // This replaces the pointer rather than the value behind it, which `wrong` still uses.
  right.operationProcess = boost::make_shared<float>(0.5f);
  const testsupport::Thrown thrown = testsupport::thrownBy([&] { algorithm::toFeedback({wrong, right}, onDay(1, 9)); });
  EXPECT_EQ("std::runtime_error", thrown.type);
  EXPECT_EQ("Feedback prosss value is:1.500000 not in range[0,1.0]!", thrown.what);
}

// A file the binding refuses ends the step with the file and the record's
// key path; the plan is not touched.
TEST_F(FeedbackRecords, ARefusedFileNamesTheRecordAndTheKey) {
  struct Row {
    const char* name;
    const char* file;
    const char* error;  // after the file's path
  };
  // Record positions count from zero, so the unknown key in the second record is reported at .[1].
  // The status row expects the mangled type name that GCC and Clang produce; renaming
  // Feedback::Type or its namespace changes this text.
  const Row rows[] = {
      {"status in another case", R"([{"operationId": "B_0", "resourceId": "M1", "status": "Finished"}])",
       ".[0].status N9algorithm8Feedback4TypeE value is [Finished]"},
      {"status missing", R"([{"operationId": "B_0", "resourceId": "M1"}])", ".[0].status not found"},
      {"unknown key", R"([{"operationId": "B_0", "status": "finished"}, {"operationId": "B_0", "status": "finished", "k": 1}])",
       ".[1] unknown json key:[k]"},
      {"not a list", R"({"operationId": "B_0"})", " should be a list"},
      {"a negative quantity", R"([{"operationId": "B_0", "resourceId": "M1", "status": "finished", "quantity": -5}])",
       ".[0].quantity [-5] must not be negative"},
      {"a time that is no text",
       R"([{"operationId": "B_0", "resourceId": "M1", "status": "finished", "processBeginTime": 5}])",
       ".[0].processBeginTime error: jv=5"},
      {"a quantity that is no number",
       R"([{"operationId": "B_0", "resourceId": "M1", "status": "finished", "quantity": "x"}])",
       ".[0].quantity cant not parse [x] as double"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    writeReports(row.file);
    const std::string path = (boost::filesystem::path(context.inputFolder) / "feedback.json").string();
    const auto module = SolverPlant::module<algorithm::FeedbackModule>("feedbackModule", "{}");
    const testsupport::Thrown thrown = testsupport::thrownBy([&] { module->processSpec(&context); });
    EXPECT_EQ(path + row.error, thrown.what);
    // The rows share one context, so a refused file that moved anything on M1 would also fail the
    // rows after it.
    EXPECT_EQ("A_0 08:00 B_0 09:00 C_0 10:00", onResource(context, "M1"));
  }
}

// The three records take different paths: an unknown operation is logged, an unknown resource is
// logged while its operation is still tagged, and a known resource outside the candidates is added
// and used.
TEST_F(FeedbackRecords, DecodingTagsTheReportedOperationsAndAddsAReportedResourceAsAMainCandidate) {
  writeReports(R"([
    {"operationId": "nothing", "resourceId": "M1", "status": "finished"},
    {"operationId": "A_0", "resourceId": "nowhere", "status": "processing"},
    {"operationId": "X_0", "resourceId": "M3", "status": "finished", "processBeginTime": "2021-03-04 08:00:00",
     "processEndTime": "2021-03-04 08:30:00", "quantityOfWaste": 2}])");
  // The capture has to exist before the records are processed, or their messages would be missed.
  testsupport::LogCapture log;
  testing::internal::CaptureStdout();
  algorithm::DataLoader().processFeedback(&context);
  testing::internal::GetCapturedStdout();

  std::vector<std::string> errors;
  // Only ERROR entries are compared, in the order logged, so messages of other levels do not
  // matter but a third error would fail.
  for (const auto& record : log.records()) {
    if (record.level == log4cplus::ERROR_LOG_LEVEL) errors.push_back(record.message);
  }
  EXPECT_EQ((std::vector<std::string>{"operationId nothing foregin key missing",
                                      "resourceId nowhere foregin key missing"}),
            errors)
      << "no ERROR for the resource that became a candidate";
  aps::Operation& a = *find(context, "A_0");
  EXPECT_EQ((std::set<std::string>{"processing", "feedback"}), a.getTags()) << "tagged, not placed";
  // The tags go to A as well as to A_0, the operation named in the record.
  EXPECT_EQ((std::set<std::string>{"processing", "feedback"}), find(context, "A")->getTags());
  aps::Operation& x = *find(context, "X_0");
  EXPECT_EQ((std::set<std::string>{"finished", "feedback"}), x.getTags());
  EXPECT_EQ((std::set<std::string>{"finished", "feedback"}), find(context, "X")->getTags());
  // M3 joins behind M2 instead of replacing it, and both count as main candidates.
  EXPECT_EQ("M2 M3", candidatesOf(x));
  EXPECT_EQ(2u, x.getMainCandidateResources().size());
  EXPECT_EQ("X_0 08:00", onResource(context, "M3")) << "placed on the reported resource";
  EXPECT_EQ("", onResource(context, "M2"));
  EXPECT_EQ("A_0 08:00 B_0 09:00 C_0 10:00", onResource(context, "M1"));
}

}  // namespace
}  // namespace algorithm_test
