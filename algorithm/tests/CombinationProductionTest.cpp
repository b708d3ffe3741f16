// "preProcess4CombinationProduction": combinations from the file take the
// place of their pending members in the routing and in the backlog; one
// that is planned is one placement reported under each member, which the
// plan check accepts, and one that is not leaves each member unplaced with
// its reason.
#include <gtest/gtest.h>
#include <log4cplus/loglevel.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "SolverPlant.h"
#include "algorithm/module/ApsResultDumper.h"
#include "algorithm/module/PreProcess4CombinationProduction.h"
#include "algorithm/obj/DefaultSchedulingParameter.h"
#include "kernel/kernel/CombinationInfo.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/obj/CombinationOperation.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/utility/JsonValueBuilder.h"
#include "objweave/ParseErrorException.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace algorithm_test {
namespace {

using testsupport::onDay;

class CombinationProduction : public SolverPlant {
 protected:
  // Every plant has R1, on which the combinations are made unless a test
  // names their candidates.
  void SetUp() override {
    SolverPlant::SetUp();
    resource("R1", {{onDay(1, 8), onDay(1, 16)}});
  }

  // A combination record of `members` (written in that order).
  static std::string combination(const std::string& id, const std::vector<std::string>& members,
                                 const std::string& extra = "", const std::string& candidates = on({"R1"})) {
    std::string ids;
    for (const std::string& member : members) ids += (ids.empty() ? "\"" : ",\"") + member + "\"";
    return R"({"operationId": ")" + id + R"(", "operationCode": ")" + id + R"(", "quantity": 1, "operations": [)" +
           ids + "], " + candidates + (extra.empty() ? "" : ", " + extra) + "}";
  }

  static std::string ids(const std::list<boost::shared_ptr<aps::Operation>>& operations) {
    std::string text;
    for (const auto& operation : operations) text += (text.empty() ? "" : ",") + operation->getId();
    return text;
  }

  static std::string names(const boost::shared_ptr<std::vector<aps::Operation*>>& list) {
    std::string text;
    if (list) {
      for (const aps::Operation* operation : *list) text += (text.empty() ? "" : ",") + operation->getId();
    }
    return text;
  }

  // "prev ids > next ids" of the operation or combination with that id.
  static std::string links(const aps::ApsContext& context, const std::string& id) {
    const aps::Operation* found = nullptr;
    for (const auto& operation : context.backlogOperations) {
      if (operation->getId() == id) found = operation.get();
    }
    if (!found) found = find(context, id);
    if (!found) return "?";
    return names(found->getPrev4Routing()) + " > " + names(found->getNext4Routing());
  }

  static std::string next(const std::string& id) { return R"("nextOperationId": ")" + id + "\""; }
  static std::string prev(const std::string& id) { return R"("prevOperationId": ")" + id + "\""; }
  static std::string both(const std::string& before, const std::string& after) {
    return prev(before) + ", " + next(after);
  }

  static boost::shared_ptr<algorithm::PreProcess4CombinationProduction> preProcess(const std::string& settings = "{}") {
    return module<algorithm::PreProcess4CombinationProduction>("preProcess4CombinationProduction", settings);
  }

  static void useSolverParameter(aps::ApsContext& context) {
    auto parameter = boost::make_shared<algorithm::DefaultSchedulingParameter>();
    testsupport::decodeInto(testsupport::parseJson(kSolverParameter), *parameter);
    context.schedulingParameter = parameter;
  }

  static void solve(aps::ApsContext& context) {
    testing::internal::CaptureStdout();
    module("solver4Rule", "{}")->processImp(&context);
    testing::internal::GetCapturedStdout();
  }

  // "failedReason" of each top-level record the result writer writes, by id.
  static std::map<std::string, Json::Value> writtenReasons(const aps::ApsContext& context) {
    aps::JsonValueBuilder written;
    algorithm::ApsResultDumper::writeOperations(context, written);
    std::map<std::string, Json::Value> failed;
    for (const Json::Value& order : written.take()) {
      for (const Json::Value& unit : order["planUnits"]) {
        for (const Json::Value& record : unit["operations"]) {
          if (record.isMember("operationId")) failed[record["operationId"].asString()] = record["failedReason"];
        }
      }
    }
    return failed;
  }
};

// The scenes of the routing: each loads its operations, optionally splits
// one of them, writes the combination file (none when empty) and runs the
// module; the backlog, the links of the named operations, the number of
// combination records and the module's log lines (in order) are checked.
TEST_F(CombinationProduction, CombinationsTakeThePlaceOfTheirPendingMembers) {
  struct Scene {
    const char* name;
    std::vector<std::string> operations;
    std::vector<std::string> backlog;
    std::pair<const char*, double> split;  // operation and quantity, or none
    std::string file;
    const char* backlogAfter;
    std::vector<std::pair<const char*, const char*>> linksAfter;
    std::size_t records;
    std::vector<std::pair<int, std::string>> logs;
  };
  const std::string path = "input/combinationProduction.json";
  const std::pair<int, std::string> begin{log4cplus::INFO_LOG_LEVEL, "begin load file:"};
  const std::pair<int, std::string> finish{log4cplus::INFO_LOG_LEVEL, "finish load file:"};
  const std::vector<Scene> scenes = {
      {"pending members: neighbours moved once, members' lists emptied",
       {op("A", next("M1")), op("M1", both("A", "B")), op("B", prev("M1")), op("C", next("M2")),
        op("M2", both("C", "D")), op("D", prev("M2"))},
       {"A", "M1", "B", "C", "M2", "D"},
       {nullptr, 0},
       "[" + combination("K", {"M2", "M1", "M2"}) + "]",
       "A,B,C,D,K",
       {{"K", "A,C > B,D"}, {"A", " > K"}, {"B", "K > "}, {"M1", " > "}, {"M2", " > "}},
       1,
       {begin, finish}},
      {"a member of one combination before a member of another: linked once",
       {op("X", next("Y")), op("Y", prev("X"))},
       {"X", "Y"},
       {nullptr, 0},
       "[" + combination("KA", {"X"}) + "," + combination("KB", {"Y"}) + "]",
       "KA,KB",
       {{"KA", " > KB"}, {"KB", "KA > "}, {"X", " > "}, {"Y", " > "}},
       2,
       {begin, finish}},
      {"no file: only the two lines",
       {op("A", next("B")), op("B", prev("A"))},
       {"A", "B"},
       {nullptr, 0},
       "",
       "A,B",
       {{"A", " > B"}},
       0,
       {begin, finish}},
      {"an empty list", {op("A")}, {"A"}, {nullptr, 0}, "[]", "A", {}, 0, {begin, finish}},
      {"a member placed wholly: the combination is dropped at load, silently",
       {op("M1"), op("M2")},
       {"M1", "M2"},
       {"M1", 1.0},
       "[" + combination("K", {"M1", "M2"}) + "]",
       "M1,M2",
       {},
       0,
       {begin, finish}},
  };
  for (const Scene& scene : scenes) {
    SCOPED_TRACE(scene.name);
    boost::filesystem::remove(path);
    aps::ApsContext context;
    {
      const testsupport::LogCapture quiet;
      load(context, scene.operations, scene.backlog);
    }
    if (scene.split.first) find(context, scene.split.first)->splitWithEffective(scene.split.second);
    if (!scene.file.empty()) writeFile(path, scene.file);
    testsupport::LogCapture log;
    preProcess()->processSpec(&context);

    EXPECT_EQ(scene.backlogAfter, ids(context.backlogOperations));
    for (const auto& [id, expected] : scene.linksAfter) EXPECT_EQ(expected, links(context, id)) << id;
    ASSERT_EQ(scene.records, context.combinationInfos.size());
    for (const auto& record : context.combinationInfos) {
      const kernel::CombinationOperation& made = *record->combinationOperation;
      EXPECT_EQ(aps::Operation::StatusEnum::complete, made.getStatus());
      ASSERT_TRUE(record->planUnit && record->workOrder);
      EXPECT_EQ(record->workOrder, record->planUnit->getWorkOrder());
      EXPECT_EQ(std::vector<boost::shared_ptr<aps::PlanUnit>>{record->planUnit}, record->workOrder->planUnits);
      ASSERT_EQ(1u, record->planUnit->operations.size());
      EXPECT_EQ(record->combinationOperation, record->planUnit->operations.front());
      EXPECT_TRUE(record->workOrder->product);
    }
    // A combination record has no work order of its own and needs none.
    const std::vector<testsupport::LogCapture::Record> lines = log.records();
    ASSERT_EQ(scene.logs.size(), lines.size()) << log.text();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(scene.logs[i].first, lines[i].level) << lines[i].message;
      EXPECT_EQ(0u, lines[i].message.rfind(scene.logs[i].second, 0)) << lines[i].message;
    }
  }
}

TEST_F(CombinationProduction, TheMembersAreTakenInAscendingOrderWithTheirTagsAndTheFileFromTheSetting) {
  aps::ApsContext context;
  {
    const testsupport::LogCapture quiet;
    load(context, {op("B", R"("tags": ["b"])"), op("A", R"("tags": ["a"])")}, {"A", "B"});
  }
  writeFile("input/runs.json", "[" + combination("K", {"B", "A", "B"}, R"("tags": ["own"])") + "]");
  const auto module = preProcess(R"({"combinationOperationsFileName": "runs.json"})");
  const testsupport::LogCapture quiet;
  module->loadCombinationOperations(&context);
  ASSERT_EQ(1u, module->getCombinations().size());
  const kernel::CombinationOperation& made = *module->getCombinations().front();
  ASSERT_EQ(2u, made.getOperations().size());
  EXPECT_EQ("A", made.getOperations()[0]->getId());
  EXPECT_EQ("B", made.getOperations()[1]->getId());
  EXPECT_EQ((std::set<std::string>{"a", "b", "own"}), made.getTags());
  EXPECT_EQ("A,B", ids(context.backlogOperations)) << "loading alone changes nothing";

  module->setCombinations({module->getCombinations().front(), module->getCombinations().front()});
  module->processPrevOrNextRouting(&context);
  EXPECT_EQ("K", ids(context.backlogOperations)) << "a combination listed twice is taken once";
  EXPECT_EQ(1u, context.combinationInfos.size());
}

TEST_F(CombinationProduction, AFileThatIsNoListOfRecordsStopsTheRunNamingTheFileAndChangesNothing) {
  for (const char* text : {R"({"operationId": "K"})", "[{\"operationId\": \"K\"}]", "[oops"}) {
    SCOPED_TRACE(text);
    aps::ApsContext context;
    {
      const testsupport::LogCapture quiet;
      load(context, {op("A")}, {"A"});
    }
    writeFile("input/combinationProduction.json", text);
    testing::internal::CaptureStdout();
    const testsupport::LogCapture quiet;
    const testsupport::Thrown thrown = testsupport::thrownBy([&] { preProcess()->processSpec(&context); });
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(thrown.thrown);
    EXPECT_NE(std::string::npos, thrown.what.find("combinationProduction.json")) << thrown.what;
    EXPECT_EQ("A", ids(context.backlogOperations));
    EXPECT_TRUE(context.combinationInfos.empty());
  }
}

// Two operations made together on M1 behind their predecessor: the solver
// places the combination once, after A, and the result reports that one
// placement under both members, which the plan check takes as one.
TEST_F(CombinationProduction, APlannedCombinationIsOnePlacementReportedUnderEachMember) {
  resource("M1", {{onDay(1, 8), onDay(1, 16)}});
  aps::ApsContext context;
  {
    const testsupport::LogCapture quiet;
    load(context,
         {op("A", on({"M1"}) + ", " + next("M1")), op("M1", on({"M1"}) + ", " + prev("A")), op("M2", on({"M1"}))},
         {"A", "M1", "M2"});
  }
  auto parameter = boost::make_shared<algorithm::DefaultSchedulingParameter>();
  testsupport::decodeInto(testsupport::parseJson(kSolverParameter), *parameter);
  context.schedulingParameter = parameter;
  writeFile("input/combinationProduction.json", "[" + combination("K", {"M1", "M2"}, "", on({"M1"}, "02:00:00")) + "]");
  const testsupport::LogCapture quiet;
  preProcess()->processSpec(&context);
  testing::internal::CaptureStdout();
  module("solver4Rule", "{}")->processImp(&context);
  testing::internal::GetCapturedStdout();

  const aps::Operation& run = *context.combinationInfos.front()->combinationOperation;
  EXPECT_EQ("M1 2021-Mar-04 09:00:00-11:00:00", placement(run)) << "once, after A, for two hours";
  EXPECT_EQ(std::vector<std::string>{}, checkPlan(context));
}

// Two operations of two hours each made together in a three-hour load on
// F, which is open two hours: the run is not placed, and each operation it
// was to make is reported unplaced with the run's reason, listed by its own
// id among the uncovered operations and counted in the demand.
TEST_F(CombinationProduction, ACombinationThatCannotBePlacedLeavesEachMemberUnplacedWithItsReason) {
  resource("F", {{onDay(1, 8), onDay(1, 10)}});
  aps::ApsContext context;
  {
    const testsupport::LogCapture quiet;
    load(context, {op("M1", on({"F"}, "02:00:00")), op("M2", on({"F"}, "02:00:00"))}, {"M1", "M2"});
  }
  useSolverParameter(context);
  writeFile("input/combinationProduction.json", "[" + combination("K", {"M1", "M2"}, "", on({"F"}, "03:00:00")) + "]");
  const testsupport::LogCapture quiet;
  preProcess()->processSpec(&context);
  solve(context);

  const std::map<std::string, Json::Value> failed = writtenReasons(context);
  ASSERT_EQ(2u, failed.size());
  for (const auto& [id, listed] : failed) {
    ASSERT_FALSE(listed.empty()) << id;
    EXPECT_EQ("TIME_NOT_FOUND", listed[0]["type"].asString()) << id;
  }
  const Json::Value kpi = algorithm::ApsResultDumper().getKpi(&context);
  EXPECT_EQ(2, kpi["demandSum"].asInt());
  EXPECT_EQ(testsupport::parseJson(R"({"count": 2, "operations": ["M1", "M2"]})"), kpi["uncoverInfo"]);
  EXPECT_EQ("0%", kpi["coverPercent"].asString());
}

// The module run after the solve: M1 found no time on F, open two hours,
// for its three hours, and M2 stayed unplaced behind P, which found none
// either. The run that takes their place enters the backlog with nothing
// left to place it and so with no reasons of its own; each operation it was
// to make is still reported unplaced with the reasons the solve left it.
TEST_F(CombinationProduction, ACombinationTakenAfterTheSolveLeavesEachMemberTheReasonsOfTheSolve) {
  resource("F", {{onDay(1, 8), onDay(1, 10)}});
  aps::ApsContext context;
  {
    const testsupport::LogCapture quiet;
    load(context,
         {op("P", on({"F"}, "03:00:00") + ", " + next("M2")), op("M1", on({"F"}, "03:00:00")),
          op("M2", on({"R1"}) + ", " + prev("P"))},
         {"P", "M1", "M2"});
  }
  useSolverParameter(context);
  writeFile("input/combinationProduction.json", "[" + combination("K", {"M1", "M2"}, "", on({"F"})) + "]");
  const testsupport::LogCapture quiet;
  solve(context);
  preProcess()->processSpec(&context);
  ASSERT_EQ("P,K", ids(context.backlogOperations)) << "the run takes the place of its unplaced members";

  const std::map<std::string, Json::Value> failed = writtenReasons(context);
  const std::map<std::string, std::string> expected = {
      {"P", "TIME_NOT_FOUND"}, {"M1", "TIME_NOT_FOUND"}, {"M2", "PREVIOUS_OR_NEXT_UN_SCHEDULED"}};
  ASSERT_EQ(expected.size(), failed.size());
  for (const auto& [id, type] : expected) {
    const Json::Value& listed = failed.at(id);
    ASSERT_TRUE(listed.isArray() && listed.size() == 1u) << id << ": " << listed;
    EXPECT_EQ(type, listed[0]["type"].asString()) << id;
  }
}

}  // namespace
}  // namespace algorithm_test
