// "groupScheduleDetectiveModule": runs of a furnace's plan matched against
// their leader, the settings it refuses, the backlog it rebuilds, a whole
// run's three passes, which give the context back its dump folder and
// strategies, and frozen pieces, which stay where the input put them.
#include <gtest/gtest.h>
#include <log4cplus/loglevel.h>

#include <string>
#include <vector>

#include "FrozenPiecePlant.h"
#include "HandPlan.h"
#include "SolverPlant.h"
#include "algorithm/module/GroupScheduleDetectiveModule.h"
#include "algorithm/module/PreProcess4CombinationProduction.h"
#include "algorithm/obj/DefaultSchedulingParameter.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/obj/CombinationOperation.h"
#include "kernel/obj/Solution.h"
#include "objweave/ParseErrorException.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace algorithm_test {
namespace {

using algorithm::GroupScheduleDetectiveModule;
using testsupport::at;
using testsupport::onDay;

boost::shared_ptr<GroupScheduleDetectiveModule> groupModule(const std::string& settings) {
  return aps::RegistersManager::createObj<boost::shared_ptr<GroupScheduleDetectiveModule>>(
      aps::RegistersKey::MODULE, "{\"groupScheduleDetectiveModule\": " + settings + "}");
}

// Operations placed one after another on a furnace, each piece of one
// input operation, its begin `offset` seconds from the first's; the
// combinations list member ids. The runs found are checked, with the
// leader's placement as each one's record.
TEST(GroupScheduleDetection, FollowersJoinWithinTheSpanOfTheLeader) {
  struct Member {
    const char* id;
    int offset;
    bool locked;
  };
  struct Row {
    const char* name;
    const char* settings;
    std::vector<Member> placed;
    std::vector<std::vector<std::string>> combinations;  // K<number of members>
    const char* realised;
    const char* leader;
  };
  const char* span = R"({"maxGroupDur": "00:30:00"})";
  const std::vector<Row> rows = {
      {"30 minutes after joins", span, {{"A", 0, false}, {"B", 1800, false}}, {{"A", "B"}}, "K2,", "A"},
      {"30 minutes and a second after does not",
       span,
       {{"A", 0, false}, {"B", 1801, false}},
       {{"A", "B"}},
       "",
       nullptr},
      {"30 minutes before joins", span, {{"A", 0, false}, {"B", -1800, false}}, {{"A", "B"}}, "K2,", "A"},
      {"20 minutes apart: the third ends the run, the smaller combination gets the followers back",
       span,
       {{"A", 0, false}, {"B", 1200, false}, {"C", 2400, false}},
       {{"A", "B"}, {"A", "B", "C"}},
       "K2,",
       "A"},
      {"without a span equal begins join", "{}", {{"A", 0, false}, {"B", 0, false}}, {{"A", "B"}}, "K2,", "A"},
      {"without a span a second apart does not", "{}", {{"A", 0, false}, {"B", 1, false}}, {{"A", "B"}}, "", nullptr},
      {"a locked follower ends a run", span, {{"A", 0, false}, {"B", 600, true}}, {{"A", "B"}}, "", nullptr},
      {"a locked leader starts one", span, {{"A", 0, true}, {"B", 600, false}}, {{"A", "B"}}, "K2,", "A"},
      {"another operation between the members ends the run",
       span,
       {{"A", 0, false}, {"X", 300, false}, {"B", 600, false}},
       {{"A", "B"}},
       "",
       nullptr},
      {"members in any order, a run after an unmatched operation",
       span,
       {{"X", 0, false}, {"B", 300, false}, {"A", 600, false}},
       {{"A", "B"}},
       "K2,",
       "B"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HandPlan plan;
    const auto unit = plan.unit(plan.order("W"), "U");
    GroupScheduleDetectiveModule::PlacedOperations placed(1);
    placed[0].first = plan.machine().get();
    std::map<std::string, aps::Operation*> pieces;
    for (const Member& member : row.placed) {
      const auto whole = plan.operation(unit, member.id, 1);
      const boost::posix_time::ptime begin = at(10) + boost::posix_time::seconds(member.offset);
      const auto piece =
          plan.placedPiece(whole, std::string(member.id) + "_0", 1, begin, begin + boost::posix_time::hours(1));
      if (member.locked) piece->setStatus(aps::Operation::StatusEnum::locked);
      placed[0].second.push_back(piece.get());
      pieces[member.id] = piece.get();
    }
    GroupScheduleDetectiveModule::CombinationIndex index;
    for (const auto& members : row.combinations) {
      const auto run = HandRun::make("K" + std::to_string(members.size()), 1, {members.begin(), members.end()});
      for (const std::string& id : members) index[id].push_back(run);
    }
    for (auto& entry : index) {
      entry.second.sort(
          [](const auto& a, const auto& b) { return a->getOperationIds().size() > b->getOperationIds().size(); });
    }
    const testsupport::LogCapture log;
    const auto realised = groupModule(row.settings)->transformToCombinationOperations(placed, index);

    std::string found;
    for (const auto& run : realised) {
      found += run->getId() + ",";
      ASSERT_TRUE(run->getLastScheduledInfo());
      EXPECT_EQ(pieces.at(row.leader)->getSchedule()->beginTime(), run->getLastScheduledInfo()->processStart);
      EXPECT_EQ(pieces.at(row.leader)->getSchedule()->endTime(), run->getLastScheduledInfo()->processEnd);
    }
    EXPECT_EQ(row.realised, found);
    EXPECT_TRUE(log.contains(log4cplus::INFO_LOG_LEVEL, std::string("selected assembly operations: ") + row.realised))
        << log.text();
  }
}

TEST(GroupScheduleDetection, SettingsThatCannotBeReadStopTheConfiguration) {
  struct Row {
    const char* settings;
    const char* text;
  };
  const std::vector<Row> rows = {
      {R"({"maxGroupDur": 30})", "error: jv=30"},
      {R"({"maxGroupDur": {"minutes": 30}})", "error: jv="},
      {R"({"solver": {"noSuchSolver": {}}})", "noSuchSolver miss register"},
      {R"({"solver": {"solver4Rule": {"noSuchKey": 1}}})", "noSuchKey"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.settings);
    testing::internal::CaptureStdout();
    const testsupport::Thrown thrown = testsupport::thrownBy([&] { groupModule(row.settings); });
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(thrown.thrown);
    EXPECT_NE(std::string::npos, thrown.what.find(row.text)) << thrown.what;
  }
  const auto defaults = groupModule("{}");
  EXPECT_FALSE(defaults->getMaxGroupDur());
  ASSERT_TRUE(defaults->getSolver());
  EXPECT_EQ("solver4Rule", defaults->getSolver()->getModuleName());
  EXPECT_EQ(boost::posix_time::minutes(90), *groupModule(R"({"maxGroupDur": "01:30:00"})")->getMaxGroupDur());
}

class GroupScheduleRun : public SolverPlant {
 protected:
  void planWith(aps::ApsContext& context) {
    auto parameter = boost::make_shared<algorithm::DefaultSchedulingParameter>();
    testsupport::decodeInto(testsupport::parseJson(kSolverParameter), *parameter);
    context.schedulingParameter = parameter;
  }

  static void solve(aps::ApsContext& context) {
    const testsupport::LogCapture quiet;
    testing::internal::CaptureStdout();
    module("solver4Rule", "{}")->processImp(&context);
    testing::internal::GetCapturedStdout();
  }

  static std::string ids(const std::list<boost::shared_ptr<aps::Operation>>& operations) {
    std::string text;
    for (const auto& operation : operations) text += (text.empty() ? "" : ",") + operation->getId();
    return text;
  }
};

// After a first solve: K makes A and B together (both taken out of the
// backlog by routing), L is locked, O is an ordinary operation and K is
// listed in the backlog as well. The new backlog lists K and O once each;
// everything but L is whole and unplaced again and the plan keeps only L.
TEST_F(GroupScheduleRun, TheRebuiltBacklogListsEachOperationOnceAndTakesDownAllButLockedWork) {
  resource("M1", {{onDay(1, 8), onDay(1, 16)}});
  aps::ApsContext context;
  {
    const testsupport::LogCapture quiet;
    load(context, {op("A", on({"M1"})), op("B", on({"M1"})), op("L", on({"M1"})), op("O", on({"M1"}))},
         {"A", "B", "L", "O"});
  }
  planWith(context);
  solve(context);
  find(context, "L")->setStatus(aps::Operation::StatusEnum::locked);
  find(context, "L")->getSplittedOperations().front()->setStatus(aps::Operation::StatusEnum::locked);
  const auto run = HandRun::make("K", 1, {"A", "B"});
  run->setOperations({find(context, "A"), find(context, "B")});
  std::vector<boost::shared_ptr<kernel::CombinationOperation>> runs{run};
  context.backlogOperations = {find(context, "O")->shared_from_this(), find(context, "L")->shared_from_this(), run};

  const auto rebuilt = groupModule("{}")->toBacklogs(&context, runs, context.backlogOperations);
  EXPECT_EQ("K,O", ids(rebuilt)) << "the run first, then O; each once";
  for (const char* id : {"A", "B", "O"}) EXPECT_TRUE(find(context, id)->getSplittedOperations().empty()) << id;
  ASSERT_EQ(1u, find(context, "L")->getSplittedOperations().size());
  groupModule("{}")->resetResource(&context);
  const std::vector<aps::Schedule*>& left = context.resources.front()->getCurentSolution()->getAllSchedules();
  ASSERT_FALSE(left.empty());
  for (const aps::Schedule* schedule : left) EXPECT_EQ("L_0", schedule->getOperation()->getId());
}

// A whole run on machines (no furnace, so no run is found): the coating
// operations D1, D2 and D3 are planned after the rest, D2 first because its
// predecessor ends first, D3 without a predecessor last; every pass dumps in its own folder under the
// module's, and the dump folder and both strategies are the context's own
// again afterwards. The final plan passes the check.
TEST_F(GroupScheduleRun, ThreePassesPlanTheCoatingOperationsByTheirPredecessorsAndGiveTheContextBack) {
  resource("M1", {{onDay(1, 8), onDay(1, 16)}});
  resource("M2", {{onDay(1, 8), onDay(1, 16)}});
  const std::string coating = R"(, "specs": [{"strSpec": {"name": "膜系", "value": "low-e"}}])";
  aps::ApsContext context;
  {
    const testsupport::LogCapture quiet;
    load(context,
         {op("B", on({"M1"}, "02:00:00") + R"(, "nextOperationId": "D2")"),
          op("A", on({"M1"}) + R"(, "nextOperationId": "D1")"),
          op("D2", on({"M2"}) + R"(, "prevOperationId": "B")" + coating),
          op("D1", on({"M2"}) + R"(, "prevOperationId": "A")" + coating), op("E", on({"M1"})),
          op("D3", on({"M2"}) + coating)},
         {"B", "A", "D1", "D2", "E", "D3"});
  }
  planWith(context);
  solve(context);
  context.dumpDir = "dump/3_group/";
  const auto order = context.schedulingParameter->sortStrategyForOperation;
  const auto placing = context.schedulingParameter->assignStrategyForOperation;
  const auto module = groupModule("{}");

  testsupport::LogCapture log;
  testing::internal::CaptureStdout();
  module->processSpec(&context);
  testing::internal::GetCapturedStdout();

  EXPECT_EQ("dump/3_group/", context.dumpDir);
  EXPECT_EQ(order, context.schedulingParameter->sortStrategyForOperation);
  EXPECT_EQ(placing, context.schedulingParameter->assignStrategyForOperation);
  for (const char* pass : {"without_dumo", "dumo", "final"}) {
    EXPECT_TRUE(boost::filesystem::exists(std::string("dump/3_group/solver4Rule/") + pass + "/module_stat.json"))
        << pass;
  }
  EXPECT_TRUE(log.contains(log4cplus::INFO_LOG_LEVEL, "old backlog size: 6, backlog size: 3 dumo size:3"))
      << log.text();
  const std::string text = log.text();
  const std::size_t sorted = text.find("f:3 op:D2 p:");
  ASSERT_NE(std::string::npos, sorted) << text;
  EXPECT_NE(std::string::npos, text.find("_2021-03-04 10:00:00\nop:D1 p:", sorted)) << text;
  EXPECT_NE(std::string::npos, text.find("_2021-03-04 11:00:00\nop:D3 p:", sorted)) << text;
  EXPECT_NE(std::string::npos, text.find("_9999-09-09 00:00:00\n", sorted)) << "no predecessor: last\n" << text;
  EXPECT_TRUE(log.contains(log4cplus::INFO_LOG_LEVEL, "selected assembly operations: "));
  EXPECT_TRUE(log.contains(log4cplus::INFO_LOG_LEVEL, "dumo infos:镀膜\n"));
  EXPECT_EQ("M2 2021-Mar-04 10:00:00-11:00:00", placement(*find(context, "D2"))) << "first, after B";
  EXPECT_EQ("M2 2021-Mar-04 11:00:00-12:00:00", placement(*find(context, "D1"))) << "after the last on M2";
  EXPECT_EQ("M2 2021-Mar-04 12:00:00-13:00:00", placement(*find(context, "D3"))) << "after the last on M2";
  EXPECT_EQ(std::vector<std::string>{}, checkPlan(context));
}

// Two combinations whose members precede each other both ways close a
// routing loop. A file naming them is refused; combinations handed over
// by a caller are not checked, so the loop is made after the file is read.
// The coating log's walk over predecessors still ends, writing each
// operation of the path once.
TEST_F(GroupScheduleRun, TheWalkOverPredecessorsEndsOnARoutingLoop) {
  resource("M1", {{onDay(1, 8), onDay(1, 16)}});
  aps::ApsContext context;
  {
    const testsupport::LogCapture quiet;
    load(context, {op("A1", R"("nextOperationId": "B1")"), op("B1", R"("prevOperationId": "A1")"), op("B2"), op("A2")},
         {"A1", "B1", "B2", "A2"});
  }
  writeFile("input/combinationProduction.json",
            R"([{"operationId": "KA", "quantity": 1, "operations": ["A1", "A2"],
                 "operationOnResource": [{"resourceId": "M1"}]},
                {"operationId": "KB", "quantity": 1, "operations": ["B1", "B2"],
                 "operationOnResource": [{"resourceId": "M1"}]}])");
  const testsupport::LogCapture quiet;
  const auto preProcess = module<algorithm::PreProcess4CombinationProduction>("preProcess4CombinationProduction", "{}");
  preProcess->loadCombinationOperations(&context);
  find(context, "B2")->setNext4Routing(find(context, "A2"));
  find(context, "A2")->setPrev4Routing(find(context, "B2"));
  preProcess->processPrevOrNextRouting(&context);
  ASSERT_EQ(2u, context.combinationInfos.size());
  const aps::Operation& a = *context.combinationInfos.front()->combinationOperation;
  ASSERT_TRUE(a.getPrev4Routing() && a.getNext4Routing());
  EXPECT_EQ("KB", a.getPrev4Routing()->front()->getId());
  EXPECT_EQ("KB", a.getNext4Routing()->front()->getId());
  std::stringstream out;
  groupModule("{}")->dumpPrevs(&a, out);
  EXPECT_EQ(" op:KB, op:KA,", out.str());
}

// A pass that fails (its parameter has nothing to place with) travels up;
// the context has its dump folder back all the same.
TEST_F(GroupScheduleRun, AFailingPassGivesTheDumpFolderBack) {
  resource("M1", {{onDay(1, 8), onDay(1, 16)}});
  aps::ApsContext context;
  {
    const testsupport::LogCapture quiet;
    load(context, {op("A", on({"M1"}))}, {"A"});
  }
  planWith(context);
  solve(context);
  context.schedulingParameter->assignStrategyForOperation.reset();
  context.dumpDir = "dump/4_group/";
  const testsupport::LogCapture quiet;
  testing::internal::CaptureStdout();
  const testsupport::Thrown thrown = testsupport::thrownBy([&] { groupModule("{}")->processSpec(&context); });
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(thrown.thrown);
  EXPECT_EQ("dump/4_group/", context.dumpDir);
}

// The module after a first solve on the frozen-piece plant, its frozen piece
// named T-1 here: frozen on PRESS 08:00-10:00, it stays there with its
// quantity and is cancelled by nobody, whatever the rest of T, and the plan
// passes the check. With PRESS a furnace, G follows T-1 within the span, so
// the combination K of T and G is there in the plan; it is not formed, since
// planning K in place of T would make T-1's work twice.
TEST_F(FrozenPiecePlant, GroupScheduleDetectionKeepsFrozenPiecesAndPlansTheRestAroundThem) {
  struct Row {
    const char* name;
    double frozenQuantity;  // of T's 10
    bool furnace;
    const char* groups;  // groupOperations.json, or null
  };
  const std::vector<Row> rows = {
      {"T wholly in its frozen piece", 10, false, nullptr},
      {"the rest of T planned around its frozen piece", 4, false, nullptr},
      {"a combination with a member holding frozen work", 10, true,
       R"([{"operationId": "K", "quantity": 10, "operations": ["T", "G"],
            "operationOnResource": [{"resourceId": "PRESS", "processDuration": {"fixedDur": "02:00:00"}}]}])"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string record = R"("workOrderId": "W1", "planUnitId": "U1", "operationOnResource":
        [{"resourceId": "PRESS", "processDuration": {"fixedDur": ")";
    writeFile("input/operation.json",
              R"([{"operationId": "T", "operationCode": "T", "quantity": 10, )" + record + R"(02:00:00"}}]},
                  {"operationId": "T-1", "operationCode": "T", "parentId": "T", "quantity": )" +
                  std::to_string(row.frozenQuantity) + ", " + record + R"(02:00:00"}}]},
                  {"operationId": "F", "operationCode": "F", "quantity": 10, )" + record + R"(60:00:00"}}]},
                  {"operationId": "G", "operationCode": "G", "quantity": 10, )" + record + R"(03:00:00"}}]}])");
    writeFile("input/resource.json",
              std::string(R"({")") + (row.furnace ? "furnaceResources" : "singleResources") +
                  R"(": [{"resourceId": "PRESS", "resourceCode": "PRESS", "subTaskTypes": ["processSchedule"],
        "fixedSchedules": [{"processSchedule": {"operationId": "T-1",
            "occupyTime": [{"timeBegin": "2026-01-05 08:00:00", "timeEnd": "2026-01-05 10:00:00"}]}}],
        "availableTimes": [{"timeBegin": "2026-01-05 08:00:00", "timeEnd": "2026-01-05 16:00:00"},
                           {"timeBegin": "2026-01-06 08:00:00", "timeEnd": "2026-01-06 16:00:00"}]}]})");
    boost::filesystem::remove("input/groupOperations.json");
    if (row.groups) writeFile("input/groupOperations.json", row.groups);

    aps::ApsContext context;
    testsupport::LogCapture log;
    run(context, {R"({"groupScheduleDetectiveModule": {"maxGroupDur": "08:00:00"}})"});

    const std::vector<std::string> placed = placedPieces(context);
    ASSERT_FALSE(placed.empty());
    EXPECT_EQ("T-1 2026-Jan-05 08:00:00", placed.front());
    const aps::Operation* t = context.getOperations().front();
    ASSERT_EQ("T", t->getId());
    double planned = 0;
    for (const auto& piece : t->getSplittedOperations()) {
      if (piece->getId() == "T-1") {
        EXPECT_EQ(row.frozenQuantity, piece->getQuantity());
      }
      if (piece->getSchedule() && !piece->getSchedule()->getAssignedResources().empty()) {
        planned += piece->getQuantity();
      }
    }
    EXPECT_EQ(10, planned) << "T is placed whole, its frozen piece once";
    EXPECT_TRUE(t->getCancelledOperations().empty());
    EXPECT_TRUE(context.combinationInfos.empty());
    if (row.groups) {
      EXPECT_TRUE(log.contains(log4cplus::INFO_LOG_LEVEL,
                               "combination K: member T holds frozen work, the combination is not formed"))
          << log.text();
    }
    EXPECT_EQ(std::vector<std::string>(), checkPlan(context));
  }
}

}  // namespace
}  // namespace algorithm_test
