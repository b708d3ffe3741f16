// The feedback module's step: re-planning with and without reports, placing
// one report and what it splits off, the limits it leaves, the transport
// durations it takes out, and the parameter the context ends with.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include <boost/make_shared.hpp>
#include <log4cplus/loglevel.h>

#include "FrozenPiecePlant.h"
#include "algorithm/localOptimizer/ResourcesLimit.h"
#include "algorithm/module/ReverseModule.h"
#include "algorithm/strategy/OperationAssignStrategy4FixedTime.h"
#include "feedback/FeedbackPlant.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/manager/TransportationDurMgr.h"
#include "kernel/manager/TransportationDuration.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/utility/OperationAssignHelperWithoutSplit.h"
#include "libkestrel/module/ModuleProcessor.h"
#include "libkestrel/time/TimeFormat.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Thrown.h"

namespace algorithm_test {
namespace {

using boost::posix_time::ptime;
using testsupport::onDay;

std::vector<std::string> messagesAt(const testsupport::LogCapture& log, int level) {
  std::vector<std::string> messages;
  for (const auto& record : log.records()) {
    if (record.level == level) messages.push_back(record.message);
  }
  return messages;
}

TEST(FeedbackSettings, DefaultsAndKeys) {
  objweave::ClassRegisterBase* modules = &aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::MODULE);
  algorithm::FeedbackModule defaults;
  testsupport::decodeInto(testsupport::parseJson("{}"), defaults, false, modules);
  EXPECT_EQ("feedback.json", defaults.getFeedbackFileName());
  EXPECT_TRUE(defaults.getAutoAdjustOtherSchedules());
  EXPECT_TRUE(defaults.getJustAutoAdjust());
  EXPECT_TRUE(boost::dynamic_pointer_cast<algorithm::ApsSolver4Rule>(defaults.getSolver()));
  ASSERT_TRUE(defaults.getAssignStrategy());
  EXPECT_EQ("EarliestAvailable", defaults.getAssignStrategy()->getObjGenName());

  algorithm::FeedbackModule bound;
  testsupport::decodeInto(testsupport::parseJson(R"({"feedbackFileName": "floor.json", "autoAdjustOtherSchedules": false,
      "justAutoAdjust": false, "solver": {"solver4Rule": {}}, "assignStrategyForOperation": {"Last": {}}})"),
                          bound, false, modules);
  EXPECT_EQ("floor.json", bound.getFeedbackFileName());
  EXPECT_FALSE(bound.getAutoAdjustOtherSchedules());
  EXPECT_FALSE(bound.getJustAutoAdjust());
  // A rule solver naming no helper places with one that does not split.
  const auto rule = boost::dynamic_pointer_cast<algorithm::ApsSolver4Rule>(bound.getSolver());
  ASSERT_TRUE(rule);
  EXPECT_TRUE(boost::dynamic_pointer_cast<aps::OperationAssignHelperWithoutSplit>(rule->getAssignHelper()));
  ASSERT_TRUE(bound.getAssignStrategy());
  EXPECT_EQ("Last", bound.getAssignStrategy()->getObjGenName());

  algorithm::FeedbackModule refused;
  const testsupport::Thrown thrown = testsupport::thrownBy(
      [&] { testsupport::decodeInto(testsupport::parseJson(R"({"feedbackFile": "x"})"), refused, false, modules); });
  EXPECT_EQ(" unknown json key:[feedbackFile]", thrown.what);

  // Solvers that cannot re-plan piece by piece are refused at their key.
  const std::pair<const char*, const char*> refusedSolvers[] = {
      {R"({"reverseModule": {}})", "solver [reverseModule] plans operations afresh"},
      {R"({"greedySolver": {}})", "solver [greedySolver] plans operations afresh"},
      {R"({"solver4Rule": {"assignHelper": {"withSplit": {}}}})", "solver [solver4Rule] places with a helper that splits"},
  };
  for (const auto& row : refusedSolvers) {
    algorithm::FeedbackModule module;
    const testsupport::Thrown refusal = testsupport::thrownBy([&] {
      testsupport::decodeInto(testsupport::parseJson(std::string(R"({"solver": )") + row.first + "}"), module, false,
                              modules);
    });
    EXPECT_NE(std::string::npos, refusal.what.find(row.second)) << refusal.what;
  }
}

// Runs of the module on the plant of FeedbackPlant.
class FeedbackRuns : public FeedbackPlant {};

TEST_F(FeedbackRuns, WithoutReportsEveryOperationFromThePlanBeginIsReplannedAndStaysOnItsResources) {
  struct Row {
    const char* name;
    const char* file;  // null: no file
    const char* settings;
  };
  const Row rows[] = {
      {"no file", nullptr, "{}"},
      {"an empty list", "[]", "{}"},
      {"other schedules not adjusted: the same", "[]", R"({"autoAdjustOtherSchedules": false})"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    boost::filesystem::remove("input/feedback.json");
    if (row.file) writeReports(row.file);
    aps::ApsContext plant;
    planAll(plant);
    const boost::shared_ptr<aps::SchedulingParameter> before = plant.schedulingParameter;
    testsupport::LogCapture log;
    runModule(plant, row.settings);

    EXPECT_EQ("A_0 08:00 B_0 09:00 C_0 10:00", onResource(plant, "M1"));
    EXPECT_EQ("X_0 08:00", onResource(plant, "M2"));
    EXPECT_EQ("M1 M2", candidatesOf(*find(plant, "A_0"))) << "before the plan's begin: untouched";
    EXPECT_EQ("M1", candidatesOf(*find(plant, "B_0"))) << "still limited after the module";
    EXPECT_EQ("M1", candidatesOf(*find(plant, "C_0")));
    EXPECT_EQ(aps::Operation::StatusEnum::complete, find(plant, "C_0")->getStatus());
    EXPECT_EQ(aps::Operation::StatusEnum::complete, find(plant, "C")->getStatus());
    const std::vector<std::string> info = messagesAt(log, log4cplus::INFO_LOG_LEVEL);
    EXPECT_NE(info.end(), std::find(info.begin(), info.end(), "xxxxxxxxxx:2"));
    EXPECT_NE(info.end(), std::find(info.begin(), info.end(), "qqqqqqqqqqqqqqqqqqqqqq:2,B_0 r:M1,\nC_0 r:M1,\n"));
    EXPECT_NE(info.end(), std::find(info.begin(), info.end(), "总共有[2]道工序需要进行自动反馈调整!"));
    EXPECT_TRUE(messagesAt(log, log4cplus::ERROR_LOG_LEVEL).empty());
    EXPECT_EQ(std::vector<std::string>(), checkPlan(plant));

    // The context keeps the copy cloning made of its parameter: a new
    // object with the same horizon and the same strategies.
    ASSERT_TRUE(plant.schedulingParameter);
    EXPECT_NE(before, plant.schedulingParameter);
    EXPECT_EQ(before->beginTime, plant.schedulingParameter->beginTime);
    EXPECT_EQ(before->sortStrategyForOperation, plant.schedulingParameter->sortStrategyForOperation);
    EXPECT_EQ(before->assignStrategyForOperation, plant.schedulingParameter->assignStrategyForOperation);
  }
}

TEST_F(FeedbackRuns, WithoutAFileAndWithoutJustAdjustingThePlanIsLeftAlone) {
  planAll(context);
  const boost::shared_ptr<aps::SchedulingParameter> before = context.schedulingParameter;
  aps::Operation& b = *find(context, "B_0");
  b.setStatus(aps::Operation::StatusEnum::planned);
  testsupport::LogCapture log;
  runModule(context, R"({"justAutoAdjust": false})");
  EXPECT_EQ("A_0 08:00 B_0 09:00 C_0 10:00", onResource(context, "M1"));
  EXPECT_EQ("M1 M2", candidatesOf(b));
  EXPECT_EQ(aps::Operation::StatusEnum::planned, b.getStatus());
  EXPECT_FALSE(log.contains("xxxxxxxxxx:"));
  EXPECT_NE(before, context.schedulingParameter) << "the copy is installed on this path too";

  aps::ApsContext bare;
  bare.schedulingParameter.reset();
  const testsupport::Thrown thrown = testsupport::thrownBy([&] { algorithm::FeedbackModule().processSpec(&bare); });
  EXPECT_EQ("feedbackModule: the context has no scheduling parameter: run \"confLoader\" first", thrown.what);
}

// A re-plan that sizes each piece it is given anew, to half its units (as a
// piece with a minimum length is sized to the time it finds), and places
// none of them.
class HalvingSolver : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  void setBind(objweave::Binder*, bool) {}
  void processSpec(aps::ApsContext* context) override {
    for (const boost::shared_ptr<aps::Operation>& piece : context->backlogOperations) {
      piece->setQuantity(piece->getQuantity() / 2);
    }
  }
};

// With no report, a re-plan that places less is not kept: the plan it took
// down is put back as it stood, each piece with the units it held.
TEST_F(FeedbackRuns, WithoutReportsAPlanPutBackHoldsEveryPieceWithItsUnits) {
  planAll(context);
  objweave::ClassRegister solvers;
  solvers.regClass<HalvingSolver>("halvingSolver");
  algorithm::FeedbackModule module;
  testsupport::decodeInto(testsupport::parseJson(R"({"solver": {"halvingSolver": {}}})"), module, false, &solvers);
  std::map<std::string, double> units;
  for (const char* id : {"B", "B_0", "C", "C_0"}) units[id] = find(context, id)->getQuantity();
  testsupport::LogCapture log;
  testing::internal::CaptureStdout();
  module.process(&context);
  testing::internal::GetCapturedStdout();

  EXPECT_TRUE(log.contains("the re-plan places less than the plan it took down (B places 0 of the 1 units it placed)"));
  EXPECT_EQ("A_0 08:00 B_0 09:00 C_0 10:00", onResource(context, "M1"));
  for (const auto& held : units) EXPECT_DOUBLE_EQ(held.second, find(context, held.first)->getQuantity()) << held.first;
  EXPECT_EQ(std::vector<std::string>(), checkPlan(context));
}

// C_0 is reported on M1 from 11:00 to 11:30: it is fixed there, and its
// split predecessor B_0, which ends before the report, stays where it was;
// the last pass puts it back there. Reported 09:30 to 10:30, C_0 starts
// before B_0 ends: B_0 is planned backwards before the report, and with no
// room there (the plan begins at 09:00) it stays unplaced with its reason,
// never after the report it precedes.
TEST_F(FeedbackRuns, AReportedOperationIsFixedAndItsSplitPredecessorMovesOnlyWhenItEndsAfterTheReport) {
  struct Row {
    const char* name;
    const char* begin;
    const char* end;
    const char* onM1;
    const char* replanned;
  };
  const Row rows[] = {
      {"after the predecessor", "2021-03-04 11:00:00", "2021-03-04 11:30:00", "A_0 08:00 B_0 09:00 C_0 11:00",
       "总共有[1]道工序需要进行自动反馈调整!"},
      {"before the predecessor ends", "2021-03-04 09:30:00", "2021-03-04 10:30:00", "A_0 08:00 C_0 09:30",
       "总共有[0]道工序需要进行自动反馈调整!"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    aps::ApsContext plant;
    planAll(plant);
    writeReports(std::string(R"([{"operationId": "C_0", "resourceId": "M1", "status": "processing",
                    "processBeginTime": ")") + row.begin + R"(", "processEndTime": ")" + row.end + R"("}])");
    testsupport::LogCapture log;
    runModule(plant);
    EXPECT_EQ(row.onM1, onResource(plant, "M1"));
    EXPECT_EQ(std::string("M1 2021-Mar-04 ") + (row.begin + 11) + "-" + (row.end + 11), placement(*find(plant, "C_0")));
    EXPECT_EQ(aps::Operation::StatusEnum::complete, find(plant, "B_0")->getStatus());
    EXPECT_TRUE(log.contains(log4cplus::INFO_LOG_LEVEL, row.replanned));
    EXPECT_EQ((std::set<std::string>{"processing", "feedback"}), find(plant, "C")->getTags());
    std::vector<std::string> unplaced;
    if (!find(plant, "B_0")->getSchedule()) {
      // The piece carries the reason; the check here reads the backlog's.
      EXPECT_EQ("TIME_NOT_FOUND", find(plant, "B_0")->getFailedReason()[0]["type"].asString());
      unplaced.push_back("B unplaced silently");
    }
    EXPECT_EQ(unplaced, checkPlan(plant));
  }
}

// B_0 reports a quarter done at 09:20: it is fixed from 09:00 to 09:20,
// the rest is split off and planned forwards from 09:20 on M1 (the only
// resource left to it), and C_0 follows on its former resource.
TEST_F(FeedbackRuns, TheRestOfAPartlyDoneOperationIsPlannedFromTheReport) {
  planAll(context);
  writeReports(R"([{"operationId": "B_0", "resourceId": "M1", "status": "processing",
                    "processBeginTime": "2021-03-04 09:00:00", "currentTime": "2021-03-04 09:20:00",
                    "operationProcess": 0.25}])");
  runModule(context);
  aps::Operation& b = *find(context, "B");
  ASSERT_EQ(2u, b.getSplittedOperations().size());
  aps::Operation& rest = *b.getSplittedOperations().back();
  EXPECT_EQ("M1 2021-Mar-04 09:00:00-09:20:00", placement(*find(context, "B_0")));
  EXPECT_DOUBLE_EQ(0.25, find(context, "B_0")->getQuantity());
  EXPECT_DOUBLE_EQ(0.75, rest.getQuantity());
  EXPECT_EQ("M1 2021-Mar-04 09:20:00-10:05:00", placement(rest));
  EXPECT_EQ("A_0 08:00 B_0 09:00 " + rest.getId() + " 09:20 C_0 10:05", onResource(context, "M1"));
  for (const auto& candidate : b.getMainCandidateResources()) {
    EXPECT_EQ(candidate->resource()->resourceId != "M1", candidate->getImpl()->disable);
  }
}

// A precedes B here, and the plan lost A_0 before the module runs: the rest
// of B_0, reported a quarter done, waits for A, and so does C after it;
// both say why.
TEST_F(FeedbackRuns, TheRestOfAPartlyDoneOperationWaitsForAPredecessorLeftUnplaced) {
  recordExtras["A"] = R"("nextOperationId": "B")";
  recordExtras["B"] = R"("prevOperationId": "A", "connType": "ES", "nextOperationId": "C")";
  planAll(context);
  find(context, "A_0")->clearSplittedOperations();  // off the plan, back into A
  writeReports(R"([{"operationId": "B_0", "resourceId": "M1", "status": "processing",
                    "processBeginTime": "2021-03-04 09:00:00", "currentTime": "2021-03-04 09:20:00",
                    "operationProcess": 0.25}])");
  runModule(context);
  EXPECT_EQ("B_0 09:00", onResource(context, "M1")) << "the report stands; the rest and C wait";
  for (const char* id : {"B", "C"}) {
    const Json::Value reasons = find(context, id)->getFailedReason();
    ASSERT_FALSE(reasons.empty()) << id;
    EXPECT_EQ("PREVIOUS_OR_NEXT_UN_SCHEDULED", reasons[reasons.size() - 1]["type"].asString()) << id;
  }
  for (const std::string& line : checkPlan(context)) EXPECT_EQ(std::string::npos, line.find("forward plan")) << line;
}

TEST_F(FeedbackRuns, AGlassLineRemainderHandsItsParentToTheContextsBacklog) {
  recordExtras["B"] = R"("nextOperationId": "C", "tags": ["中空"])";
  planAll(context);
  writeReports(R"([{"operationId": "B_0", "resourceId": "M1", "status": "processing",
                    "processBeginTime": "2021-03-04 09:00:00", "currentTime": "2021-03-04 09:20:00",
                    "operationProcess": 0.25}])");
  const std::size_t backlog = context.backlogOperations.size();
  testsupport::LogCapture log;
  runModule(context);
  aps::Operation& b = *find(context, "B");
  EXPECT_EQ(1u, b.getSplittedOperations().size()) << "the rest is left to the glass line's steps";
  EXPECT_EQ("A_0 08:00 B_0 09:00 C_0 10:00", onResource(context, "M1"));
  for (const auto& piece : b.getSplittedOperations()) {
    EXPECT_EQ(aps::Operation::StatusEnum::locked, piece->getStatus()) << piece->getId();
  }
  ASSERT_EQ(backlog + 1, context.backlogOperations.size());
  EXPECT_EQ(&b, context.backlogOperations.back().get());
}

// The rows a test installs in the process-wide transport table, the
// table's own rows back at its end.
class InstalledTransport {
 public:
  explicit InstalledTransport(std::vector<aps::TransportationDuration*> rows)
      : saved_(aps::TransportationDurMgr::instance().getTransportations()) {
    aps::TransportationDurMgr::instance().updateTransportations(rows);
  }
  ~InstalledTransport() { aps::TransportationDurMgr::instance().updateTransportations(saved_); }
  InstalledTransport(const InstalledTransport&) = delete;
  InstalledTransport& operator=(const InstalledTransport&) = delete;

 private:
  const std::vector<aps::TransportationDuration*> saved_;
};

TEST_F(FeedbackRuns, TransportDurationsComeBackAfterTheRunAndAfterAFailingPass) {
  aps::TransportationDuration row;
  row.prevResourceId = "*";
  row.nextResourceId = "*";
  row.dur = boost::posix_time::hours(5);
  const InstalledTransport installed({&row});
  aps::TransportationDurMgr& transport = aps::TransportationDurMgr::instance();
  // The adjustment module as the solver fails at its first run, pass 1, on
  // its unreadable move file.
  writeFile("input/adjustmentForOperation.json", "[");
  struct Row {
    const char* name;
    const char* settings;
    bool fails;
  };
  const Row rows[] = {
      {"a whole run", "{}", false},
      {"a solver that fails", R"({"solver": {"adjustmentModule": {}}})", true},
  };
  for (const Row& run : rows) {
    SCOPED_TRACE(run.name);
    aps::ApsContext plant;
    planAll(plant);
    algorithm::FeedbackModule module;
    testsupport::decodeInto(testsupport::parseJson(run.settings), module, false,
                            &aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::MODULE));
    testing::internal::CaptureStdout();
    const testsupport::Thrown thrown = testsupport::thrownBy([&] { module.process(&plant); });
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(run.fails, thrown.thrown) << thrown.what;
    if (run.fails) {
      EXPECT_NE(std::string::npos, thrown.what.find("adjustmentForOperation.json")) << thrown.what;
    }
    EXPECT_EQ(std::vector<aps::TransportationDuration*>{&row}, transport.getTransportations());
    EXPECT_EQ(boost::posix_time::hours(5), transport.getTransportationDur("P1", "M1", "M2"));
  }
}

// Placing one merged report on Q (100 units, 36 s each, planned on M1 from
// 08:00 to 09:00), from 08:00 to 08:30 on M1 unless the row says otherwise.
TEST_F(FeedbackRuns, APlacedReportLeavesTheQuantityAndTheRemainderItSays) {
  struct Row {
    const char* name;
    const char* resource;
    double quantity;
    std::optional<ptime> current;
    ptime begin;
    const char* placed;  // "" : the placement fails
    double quantityAfter;
    std::optional<double> remainder;
    const char* error;
  };
  const ptime begin = onDay(1, 8);
  const Row rows[] = {
      {"30 of 100 on a main candidate: placed with the 70 left", "M1", 30, {}, begin,
       "M1 2021-Mar-04 08:00:00-09:12:00", 100, {}, ""},
      {"99.996 of 100: a rest the result writes as 0.00 is none, placed in the window", "M1", 99.996, {}, begin,
       "M1 2021-Mar-04 08:00:00-08:30:00", 100, {}, ""},
      {"99.99 of 100: a rest of 0.01 is work after the window", "M1", 99.99, {}, begin,
       "M1 2021-Mar-04 08:00:00-08:30:01", 100, {}, ""},
      {"30 with a current time: placed with nothing left, the rest split off", "M1", 30, onDay(1, 8, 45), begin,
       "M1 2021-Mar-04 08:00:00-08:30:00", 30, 70, ""},
      {"end 10 s before the begin: one second up to the end", "M1", 100, {}, onDay(1, 8, 30) + boost::posix_time::seconds(10),
       "M1 2021-Mar-04 08:29:59-08:30:00", 100, {},
       "反馈数据开始时间在结束时间之后！！请核实数据，工序:Q_0 开始时间:2021-03-04 08:30:10 结束时间:2021-03-04 08:30:00"},
      {"a resource the operation cannot run on: the rest stays split off", "M3", 30, {}, begin, "", 30, 70, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    aps::ApsContext plant;
    planQuantity(plant);
    aps::Operation& q = *find(plant, "Q_0");
    algorithm::Feedback report;
    report.operation = &q;
    report.resource = resourceOf(plant, row.resource);
    report.processBeginTime = boost::make_shared<ptime>(row.begin);
    report.processEndTime = boost::make_shared<ptime>(onDay(1, 8, 30));
    if (row.current) report.currentTime = boost::make_shared<ptime>(*row.current);
    report.quantity = boost::make_shared<double>(row.quantity);
    const algorithm::FeedbackWithStrategy placing(report,
                                                  boost::make_shared<algorithm::OperationAssignStrategy4FixedTime>());
    const algorithm::FeedbackModule module;
    testsupport::LogCapture log;
    boost::shared_ptr<aps::Operation> remainder;
    const testsupport::Thrown thrown = testsupport::thrownBy([&] { remainder = module.assignFeedback(&plant, placing); });
    EXPECT_DOUBLE_EQ(row.quantityAfter, q.getQuantity());
    if (*row.placed) {
      EXPECT_FALSE(thrown.thrown) << thrown.what;
      EXPECT_EQ(row.placed, placement(q));
    } else {
      EXPECT_EQ("process feedback:Q_0 failed!", thrown.what);
      EXPECT_FALSE(q.getSchedule()) << "no placement on no resource is left";
    }
    const aps::Operation& parent = *find(plant, "Q");
    if (row.remainder && *row.placed) {
      ASSERT_TRUE(remainder);
      EXPECT_DOUBLE_EQ(*row.remainder, remainder->getQuantity());
      EXPECT_EQ(&parent, remainder->getParentOperationPtr().get());
      EXPECT_EQ(*row.current, remainder->getEarliestStart());
      ASSERT_TRUE(remainder->getLastScheduledInfo());
      EXPECT_EQ(row.begin, remainder->getLastScheduledInfo()->processStart);
      EXPECT_EQ(std::set<std::string>{row.resource}, remainder->getLastScheduledInfo()->resourceIds);
    } else {
      EXPECT_FALSE(remainder);
    }
    // M2 is switched off when the rest is tied to the reported resource.
    const bool tied = row.remainder && *row.placed;
    for (const auto& candidate : parent.getMainCandidateResources()) {
      EXPECT_EQ(tied && candidate->resource()->resourceId == "M2", candidate->getImpl()->disable);
    }
    const std::vector<std::string> errors = messagesAt(log, log4cplus::ERROR_LOG_LEVEL);
    EXPECT_EQ(*row.error ? std::vector<std::string>{row.error} : std::vector<std::string>(), errors);
    if (row.begin > onDay(1, 8, 30)) {
      EXPECT_EQ(onDay(1, 8, 30) - boost::posix_time::seconds(1), *report.processBeginTime) << "shared";
    }
  }
}

// Q (100 units, 36 s each, on M1 or M2) reports 40 units made on M1 from
// 11:00; M1 is free before. The 60 units left may not start before the
// report's current time, or its end when it has none.
TEST_F(FeedbackRuns, TheRestOfAReportedOperationStartsAfterTheReport) {
  struct Row {
    const char* name;
    const char* report;  // members after the operation's id
    const char* piece;
    const char* rest;
  };
  const Row rows[] = {
      {"processing until the current time, on the resource it is planned on",
       R"("resourceId": "M1", "status": "processing", "currentTime": "2021-03-04 13:00:00")",
       "M1 2021-Mar-04 11:00:00-13:00:00", "M1 2021-Mar-04 13:00:00-13:36:00"},
      {"finished at its end, on a resource it is not planned on",
       R"("resourceId": "M3", "status": "finished", "processEndTime": "2021-03-04 13:00:00")",
       "M3 2021-Mar-04 11:00:00-13:00:00", "M1 2021-Mar-04 13:00:00-13:36:00"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    aps::ApsContext plant;
    planQuantity(plant);
    writeReports(std::string(R"([{"operationId": "Q_0", "processBeginTime": "2021-03-04 11:00:00", "quantity": 40, )") +
                 row.report + "}]");
    runModule(plant);
    const aps::Operation& q = *find(plant, "Q");
    ASSERT_EQ(2u, q.getSplittedOperations().size());
    EXPECT_EQ(row.piece, placement(*q.getSplittedOperations().front()));
    EXPECT_DOUBLE_EQ(60, q.getSplittedOperations().back()->getQuantity());
    EXPECT_EQ(row.rest, placement(*q.getSplittedOperations().back()));
    EXPECT_EQ(std::vector<std::string>(), checkPlan(plant));
  }
}

// The planner knows the input operation; the plan works its pieces. A report
// on "B" fixes its one piece B_0 and nothing else. Once Q is in two pieces
// on M1, a report on "Q" cannot say which one it is on and is refused.
TEST_F(FeedbackRuns, AReportOnAnInputOperationIsAppliedToItsPieceOnce) {
  planAll(context);
  writeReports(R"([{"operationId": "B", "resourceId": "M1", "status": "finished",
                    "processBeginTime": "2021-03-04 09:30:00", "processEndTime": "2021-03-04 10:30:00"}])");
  testsupport::LogCapture log;
  runModule(context);
  EXPECT_EQ("M1 2021-Mar-04 09:30:00-10:30:00", placement(*find(context, "B")));
  EXPECT_FALSE(find(context, "B")->getSchedule());
  EXPECT_EQ("A_0 08:00 B_0 09:30 C_0 10:30", onResource(context, "M1"));
  EXPECT_EQ((std::set<std::string>{"finished", "feedback"}), find(context, "B_0")->getTags());
  EXPECT_EQ(std::vector<std::string>(), messagesAt(log, log4cplus::ERROR_LOG_LEVEL));
  EXPECT_EQ(std::vector<std::string>(), checkPlan(context));

  aps::ApsContext plant;
  planQuantity(plant);
  writeReports(R"([{"operationId": "Q_0", "resourceId": "M1", "status": "processing", "quantity": 30,
                    "processBeginTime": "2021-03-04 08:00:00", "currentTime": "2021-03-04 08:30:00"}])");
  runModule(plant);
  const std::string before = onResource(plant, "M1");
  ASSERT_EQ("Q_0 08:00 Q_1 08:30", before);
  const std::string path = (boost::filesystem::path(plant.inputFolder) / "feedback.json").string();
  struct Row {
    const char* resource;
    const char* error;  // after the file's path
  };
  const Row rows[] = {
      {"M1", ".[1].operationId [Q] is planned in 2 pieces and 2 of them are on resource:M1: "
             "the report does not say which piece it is on"},
      {"M2", ".[1].operationId [Q] is planned in 2 pieces and 0 of them are on resource:M2: "
             "the report does not say which piece it is on"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.resource);
    writeReports(std::string(R"([{"operationId": "Q_1", "status": "processing"},
                                 {"operationId": "Q", "status": "finished", "resourceId": ")") +
                 row.resource + R"("}])");
    const testsupport::Thrown thrown = testsupport::thrownBy([&] { runModule(plant); });
    EXPECT_EQ(path + row.error, thrown.what);
    EXPECT_EQ(before, onResource(plant, "M1"));
  }
}

// Q_0 (100 units, 36 s each) is planned on M1 from 08:00 to 09:00; M1 works
// 08:00-17:00 on two days. A report window that begins or ends outside M1's
// working time fails, wherever it lies, before anything changes: Q_0 keeps
// its placement and Q its one piece.
TEST_F(FeedbackRuns, AReportWindowBeginningOrEndingOutsideWorkingTimeFailsWithNothingChanged) {
  struct Row {
    const char* name;
    ptime begin;
    ptime end;
  };
  const Row rows[] = {
      {"before the first slot", onDay(1, 7), onDay(1, 8, 30)},
      {"in the night between two slots", onDay(2, 2), onDay(2, 4)},
      {"across the end of a shift", onDay(1, 16), onDay(1, 18)},
      {"after the last slot", onDay(2, 18), onDay(2, 19)},
  };
  for (const Row& row : rows) {
    for (const bool current : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (current ? ", with a current time" : ""));
      aps::ApsContext plant;
      planQuantity(plant);
      aps::Operation& q = *find(plant, "Q_0");
      algorithm::Feedback report;
      report.operation = &q;
      report.resource = resourceOf(plant, "M1");
      report.processBeginTime = boost::make_shared<ptime>(row.begin);
      report.processEndTime = boost::make_shared<ptime>(row.end);
      if (current) report.currentTime = boost::make_shared<ptime>(row.end);
      report.quantity = boost::make_shared<double>(30);
      const algorithm::FeedbackModule module;
      testsupport::LogCapture log;
      const testsupport::Thrown thrown = testsupport::thrownBy([&] {
        module.assignFeedback(&plant, algorithm::FeedbackWithStrategy(
                                          report, boost::make_shared<algorithm::OperationAssignStrategy4FixedTime>()));
      });
      EXPECT_EQ("process feedback:Q_0 failed!", thrown.what);
      EXPECT_EQ((std::vector<std::string>{"feedback for operation:Q_0 on resource:M1 [" +
                                          libkestrel::time2str(row.begin) + "," + libkestrel::time2str(row.end) +
                                          "] lies outside the resource's calendar"}),
                messagesAt(log, log4cplus::ERROR_LOG_LEVEL));
      EXPECT_EQ("M1 2021-Mar-04 08:00:00-09:00:00", placement(q));
      EXPECT_DOUBLE_EQ(100, q.getQuantity());
      EXPECT_EQ(1u, find(plant, "Q")->getSplittedOperations().size());
      EXPECT_EQ(std::vector<std::string>(), checkPlan(plant));
    }
  }
}

// Q (100 units) is loaded and not planned: the plan holds no piece of it.
// A report of any kind on it fails the run before anything changes, naming
// the record; Q keeps its 100 units, all still to plan.
TEST_F(FeedbackRuns, AReportOnAnOperationThePlanHoldsNoPieceOfFailsTheRunWithNothingChanged) {
  const char* reports[] = {
      R"("status": "processing", "quantity": 4, "currentTime": "2021-03-04 10:00:00")",
      R"("status": "processing", "operationProcess": 0.4, "processBeginTime": "2021-03-04 09:00:00")",
      R"("status": "finished", "processEndTime": "2021-03-04 10:00:00")",
      R"("status": "finished", "quantity": 100, "processBeginTime": "2021-03-04 08:00:00",
         "processEndTime": "2021-03-04 09:00:00")",
  };
  for (const char* report : reports) {
    SCOPED_TRACE(report);
    aps::ApsContext plant;
    load(plant,
         {R"({"operationId": "Q", "operationCode": "Q", "workOrderId": "W1", "planUnitId": "U1", "quantity": 100, )" +
          on({"M1", "M2"}, "00:00:36") + "}"},
         {"Q"});
    writeReports(std::string(R"([{"operationId": "Q", "resourceId": "M1", )") + report + "}]");
    const std::string path = (boost::filesystem::path(plant.inputFolder) / "feedback.json").string();
    testsupport::LogCapture log;
    const testsupport::Thrown thrown = testsupport::thrownBy([&] { runModule(plant); });
    EXPECT_EQ("feedbackModule: " + path + ".[0] operation Q on resource M1: the plan holds no piece of it: there is no "
              "placement to fix",
              thrown.what);
    EXPECT_TRUE(log.contains(log4cplus::ERROR_LOG_LEVEL,
                             path + ".[0].operationId [Q] is not planned: there is no piece to fix at its report"))
        << log.text();
    EXPECT_FALSE(log.contains("is not sub operation!"));
    const aps::Operation& q = *find(plant, "Q");
    EXPECT_DOUBLE_EQ(100, q.getQuantity());
    EXPECT_TRUE(q.getSplittedOperations().empty());
    EXPECT_FALSE(q.getSchedule());
  }
}

// A schedule that no resource holds (a placeholder, never committed) is
// dropped, not taken off resources that never had it.
TEST_F(FeedbackRuns, AReportOnAnOperationWithAnUncommittedScheduleIsPlaced) {
  planQuantity(context);
  aps::Operation& q = *find(context, "Q_0");
  q.getSchedule()->setUnAssigned(true);
  q.setSchedule(boost::make_shared<aps::OperationSchedule>(&q));
  algorithm::Feedback report;
  report.operation = &q;
  report.resource = resourceOf(context, "M2");
  report.processBeginTime = boost::make_shared<ptime>(onDay(1, 10));
  report.processEndTime = boost::make_shared<ptime>(onDay(1, 10, 30));
  report.quantity = boost::make_shared<double>(100);
  const algorithm::FeedbackModule module;
  EXPECT_FALSE(module.assignFeedback(
      &context, algorithm::FeedbackWithStrategy(report, boost::make_shared<algorithm::OperationAssignStrategy4FixedTime>())));
  EXPECT_EQ("M2 2021-Mar-04 10:00:00-10:30:00", placement(q));
}

TEST_F(FeedbackRuns, ALimitFromASetTiesOperationsToTheirFormerPlacementAfterItIsGone) {
  planAll(context);
  aps::Operation& a = *find(context, "A_0");
  aps::Operation& x = *find(context, "X_0");
  aps::Operation& b = *find(context, "B_0");
  a.setOrignalSchedule(a.getSchedule());
  // A placement record without a candidate combination names no resource.
  b.setOrignalSchedule(boost::make_shared<aps::OperationSchedule>(&b));
  testsupport::LogCapture log;
  { const algorithm::ResourcesLimit limit(std::set<aps::Operation*>{&a, &x, &b}); }
  EXPECT_EQ("M1", candidatesOf(a));
  ASSERT_TRUE(a.getOrignalSchedule());
  EXPECT_NE(a.getSchedule(), a.getOrignalSchedule()) << "a copy is the original schedule";
  EXPECT_EQ(a.getSchedule()->beginTime(), a.getOrignalSchedule()->beginTime());
  EXPECT_EQ("M2", candidatesOf(x)) << "no original schedule: the list stays";
  EXPECT_EQ("M1 M2", candidatesOf(b)) << "no combination: passed over";
  EXPECT_EQ(std::vector<std::string>{"qqqqqqqqqqqqqqqqqqqqqq:3,A_0 r:M1,\n" + std::string(16, 'n') + "\n"},
            messagesAt(log, log4cplus::INFO_LOG_LEVEL));
}

// T_1 stands on PRESS's fixed timeline. The shop floor reporting it (or its
// operation T, whose one piece it is) done a day later is its word over the
// frozen piece: T_1 moves to the reported window, on the fixed timeline
// there, and the re-planning of everything else leaves G where it was.
TEST_F(FrozenPiecePlant, AReportOnAFrozenPieceMovesItToTheReportedWindow) {
  for (const char* reported : {"T_1", "T"}) {
    SCOPED_TRACE(reported);
    writeFile("input/feedback.json", std::string(R"([{"operationId": ")") + reported +
                                         R"(", "resourceId": "PRESS", "status": "finished",
        "processBeginTime": "2026-01-06 08:00:00", "processEndTime": "2026-01-06 10:00:00"}])");
    aps::ApsContext context;
    testsupport::LogCapture log;
    run(context, {R"({"feedbackModule": {}})"});
    EXPECT_EQ((std::vector<std::string>{"T_1 2026-Jan-06 08:00:00", "G_0 2026-Jan-05 10:00:00"}),
              placedPieces(context));
    EXPECT_FALSE(log.contains(log4cplus::WARN_LOG_LEVEL, "feedbackModule: ")) << log.text();
    EXPECT_EQ(std::vector<std::string>(), checkPlan(context));
    // The moved piece is frozen where it stands now: a solve after the
    // report books its time once, and only there.
    runModules(context, {R"({"solver4Rule": {}})"});
    EXPECT_EQ((std::vector<std::string>{"T_1 2026-Jan-06 08:00:00", "G_0 2026-Jan-05 10:00:00"}),
              placedPieces(context));
    EXPECT_EQ(std::vector<std::string>(), checkPlan(context));
  }
}

// T_1 and U_1 stand back to back on PRESS, which takes cleanups, and the
// shop floor reports both done where they stand. Both reports are facts:
// the cleanup marker of the first must leave the second its begin.
TEST_F(FrozenPiecePlant, BackToBackReportsOnAResourceWithCleanupsBothStand) {
  const std::string record = R"("workOrderId": "W1", "planUnitId": "U1", "quantity": 10, "operationOnResource":
      [{"resourceId": "PRESS", "processDuration": {"fixedDur": "02:00:00"}}])";
  writeFile("input/operation.json", R"([{"operationId": "T", "operationCode": "T", )" + record + R"(},
      {"operationId": "T_1", "operationCode": "T", "parentId": "T", )" + record + R"(},
      {"operationId": "U", "operationCode": "U", )" + record + R"(},
      {"operationId": "U_1", "operationCode": "U", "parentId": "U", )" + record + "}]");
  writeFile("input/operationsNeedSchedule.json", R"(["T", "U"])");
  writeFile("input/resource.json", R"({"singleResources": [{"resourceId": "PRESS", "resourceCode": "PRESS",
      "subTaskTypes": ["processSchedule", "cleanupSchedule"],
      "fixedSchedules": [
        {"processSchedule": {"operationId": "T_1",
          "occupyTime": [{"timeBegin": "2026-01-05 08:00:00", "timeEnd": "2026-01-05 10:00:00"}]}},
        {"processSchedule": {"operationId": "U_1",
          "occupyTime": [{"timeBegin": "2026-01-05 10:00:00", "timeEnd": "2026-01-05 12:00:00"}]}}],
      "availableTimes": [{"timeBegin": "2026-01-05 08:00:00", "timeEnd": "2026-01-05 16:00:00"}]}]})");
  writeFile("input/feedback.json", R"([
      {"operationId": "U_1", "resourceId": "PRESS", "status": "finished",
       "processBeginTime": "2026-01-05 10:00:00", "processEndTime": "2026-01-05 12:00:00"},
      {"operationId": "T_1", "resourceId": "PRESS", "status": "finished",
       "processBeginTime": "2026-01-05 08:00:00", "processEndTime": "2026-01-05 10:00:00"}])");
  aps::ApsContext context;
  testsupport::LogCapture log;
  ASSERT_NO_THROW(run(context, {R"({"feedbackModule": {}})"})) << log.text();
  EXPECT_EQ((std::vector<std::string>{"T_1 2026-Jan-05 08:00:00", "U_1 2026-Jan-05 10:00:00"}), placedPieces(context));
  EXPECT_FALSE(log.contains(log4cplus::ERROR_LOG_LEVEL, "no free capacity")) << log.text();
  EXPECT_EQ(std::vector<std::string>(), checkPlan(context));
}


// T needs TOOL beside PRESS, but its frozen piece T_1 stands on PRESS alone,
// and V_0 is planned on SAW with TOOL at the same time. The shop floor
// reports both where they stand: T_1 stands on PRESS alone again and leaves
// TOOL to V_0, whose report holds it.
TEST_F(FrozenPiecePlant, AFrozenPieceReportedWhereItStandsKeepsItsResources) {
  const std::string record = R"("workOrderId": "W1", "planUnitId": "U1", "quantity": 10, "operationOnResource":)";
  const std::string tool =
      R"({"resourceId": "TOOL", "resourceType": "toolResource", "processDuration": {"fixedDur": "02:00:00"}})";
  writeFile("input/operation.json", R"([{"operationId": "T", "operationCode": "T", )" + record +
                                        R"( [{"resourceId": "PRESS", "processDuration": {"fixedDur": "02:00:00"}}, )" +
                                        tool + R"(]},
      {"operationId": "T_1", "operationCode": "T", "parentId": "T", "workOrderId": "W1", "planUnitId": "U1",
       "quantity": 4, "operationOnResource": [{"resourceId": "PRESS", "processDuration": {"fixedDur": "02:00:00"}}]},
      {"operationId": "V", "operationCode": "V", )" + record +
                                        R"( [{"resourceId": "SAW", "processDuration": {"fixedDur": "02:00:00"}}, )" +
                                        tool + "]}]");
  writeFile("input/operationsNeedSchedule.json", R"(["V"])");
  const std::string open = R"("subTaskTypes": ["processSchedule"],
      "availableTimes": [{"timeBegin": "2026-01-05 08:00:00", "timeEnd": "2026-01-05 16:00:00"}])";
  writeFile("input/resource.json", R"({"singleResources": [
      {"resourceId": "PRESS", "resourceCode": "PRESS", )" + open + R"(, "fixedSchedules": [{"processSchedule":
        {"operationId": "T_1", "occupyTime": [{"timeBegin": "2026-01-05 08:00:00", "timeEnd": "2026-01-05 10:00:00"}]}}]},
      {"resourceId": "SAW", "resourceCode": "SAW", )" + open + R"(, "fixedSchedules": []},
      {"resourceId": "TOOL", "resourceCode": "TOOL", "resourceType": "toolResource", )" + open +
                                       R"(, "fixedSchedules": []}]})");
  writeFile("input/feedback.json", R"([
      {"operationId": "T_1", "resourceId": "PRESS", "status": "finished", "quantity": 4,
       "processBeginTime": "2026-01-05 08:00:00", "processEndTime": "2026-01-05 10:00:00"},
      {"operationId": "V", "resourceId": "SAW", "status": "finished",
       "processBeginTime": "2026-01-05 08:00:00", "processEndTime": "2026-01-05 10:00:00"}])");
  aps::ApsContext context;
  testsupport::LogCapture log;
  ASSERT_NO_THROW(run(context, {R"({"feedbackModule": {}})"})) << log.text();
  std::vector<std::string> booked;
  for (const aps::Operation* operation : context.getAllOperations()) {
    if (operation->getType() != aps::Operation::SUB_OPERATION || !operation->getSchedule()) continue;
    std::set<std::string> ids;
    for (const aps::Resource* resource : operation->getSchedule()->getAssignedResources()) {
      ids.insert(resource->resourceId);
    }
    std::string on = operation->getId() + " " + libkestrel::time2str(operation->getSchedule()->beginTime());
    for (const std::string& id : ids) on += " " + id;
    booked.push_back(on);
  }
  std::sort(booked.begin(), booked.end());
  EXPECT_EQ((std::vector<std::string>{"T_1 2026-01-05 08:00:00 PRESS", "V_0 2026-01-05 08:00:00 SAW TOOL"}), booked);
  EXPECT_FALSE(log.contains(log4cplus::ERROR_LOG_LEVEL, "no free capacity")) << log.text();
  EXPECT_EQ(std::vector<std::string>(), checkPlan(context));
}

}  // namespace
}  // namespace algorithm_test
