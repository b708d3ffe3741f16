// "planCancellationModule": listed split pieces leave the plan and go back to
// their parents, input pieces are recorded as cancelled, and without a file
// (or without a file name) every split is undone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "FrozenPiecePlant.h"
#include "SolverPlant.h"
#include "algorithm/module/ApsSolver4Rule.h"
#include "algorithm/module/PlanCancellationModule.h"
#include "kernel/obj/Solution.h"
#include "objweave/ParseErrorException.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace algorithm_test {
namespace {

using algorithm::PlanCancellationModule;
using testsupport::at;

// A plan on one resource: the solver places A's piece A_0 (cutting it anew,
// so A already lists the input piece as cancelled) and the piece B_0 it
// splits off B; C (not asked for) keeps its input piece C_0 unplaced.
class PlanCancellation : public SolverPlant {
 protected:
  void SetUp() override {
    SolverPlant::SetUp();
    resource("M1", {{at(8), at(18)}});
  }

  void plan(aps::ApsContext& context) {
    load(context,
         {op("A", on({"M1"})), op("A_0", on({"M1"}) + R"(, "parentId": "A")"), op("B", on({"M1"})),
          op("C", on({"M1"})), op("C_0", on({"M1"}) + R"(, "parentId": "C")")},
         {"A", "B"});
    context.backlogOperations.push_back(find(context, "A")->getSplittedOperations().front());
    const auto solver =
        module<algorithm::ApsSolver4Rule>("solver4Rule", std::string(R"({"schedulingParameter": )") +
                                                             kSolverParameter + "}");
    context.schedulingParameter = solver->getSchedulingParameter();
    testing::internal::CaptureStdout();
    solver->processSpec(&context);
    testing::internal::GetCapturedStdout();
  }

  // The pieces listed among the operations too, as a module may leave them.
  static void listPieces(aps::ApsContext& context) {
    for (aps::Operation* piece : context.getSubOperations()) context.operations.push_back(piece->shared_from_this());
  }

  // Each listed operation with its pieces (placed ones starred) and its
  // cancelled pieces after "~".
  static std::string state(const aps::ApsContext& context) {
    std::string text;
    for (const aps::Operation* operation : context.getOperations()) {
      text += (text.empty() ? "" : " | ") + operation->getId() + "(";
      std::string pieces;
      for (const auto& piece : operation->getSplittedOperations()) {
        pieces += (pieces.empty() ? "" : " ") + piece->getId() + (committed(*piece) ? "*" : "");
      }
      text += pieces + ")";
      for (const auto& cancelled : operation->getCancelledOperations()) text += " ~" + cancelled->getId();
    }
    return text;
  }

  static std::size_t piecesOnPlan(const aps::ApsContext& context) {
    return context.resources.front()->getCurentSolution()->getAllSchedules().size();
  }
};

TEST_F(PlanCancellation, ListedPiecesLeaveThePlanAndInputPiecesAreRecorded) {
  const std::string kept = "A(A_0*) ~A_0 | B(B_0*) | C(C_0)";
  struct Row {
    const char* name;
    const char* settings;  // nullptr: built in code, never bound
    const char* file;      // nullptr: no file
    const char* content;
    const char* expected;
  };
  const std::vector<Row> rows = {
      {"no file", "{}", nullptr, "", "A() ~A_0 | B() | C() ~C_0"},
      {"built in code, whatever the file says", nullptr, "operationsNeedCancelled.json", "[]",
       "A() ~A_0 | B() | C() ~C_0"},
      {"empty list", "{}", "operationsNeedCancelled.json", "[]", kept.c_str()},
      {"null setting reads the default file", R"({"canceledOperationsFile": null})", "operationsNeedCancelled.json",
       "[]", kept.c_str()},
      {"top-level and unknown ids", "{}", "operationsNeedCancelled.json", R"(["A", "B", "nothing"])", kept.c_str()},
      {"a placed piece", "{}", "operationsNeedCancelled.json", R"(["A_0"])", "A() ~A_0 | B(B_0*) | C(C_0)"},
      {"an unplaced input piece, twice", "{}", "operationsNeedCancelled.json", R"(["C_0", "C_0"])",
       "A(A_0*) ~A_0 | B(B_0*) | C() ~C_0"},
      {"a piece the solver made leaves no record", "{}", "operationsNeedCancelled.json", R"(["B_0"])",
       "A(A_0*) ~A_0 | B() | C(C_0)"},
      {"a file of its own", R"({"canceledOperationsFile": "mine.json"})", "mine.json", R"(["B_0", "A_0"])",
       "A() ~A_0 | B() | C(C_0)"},
      {"another name than the file's", R"({"canceledOperationsFile": "mine.json"})", "operationsNeedCancelled.json",
       "[]", "A() ~A_0 | B() | C() ~C_0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    boost::filesystem::remove_all("input");
    boost::filesystem::create_directories("input");
    aps::ApsContext context;
    plan(context);
    ASSERT_EQ(kept, state(context));
    listPieces(context);
    if (row.file) writeFile("input/" + std::string(row.file), row.content);
    const boost::shared_ptr<PlanCancellationModule> cancellation =
        row.settings ? module<PlanCancellationModule>("planCancellationModule", row.settings)
                     : boost::make_shared<PlanCancellationModule>();
    cancellation->processSpec(&context);
    EXPECT_EQ(row.expected, state(context));
    std::size_t placed = 0;
    for (const aps::Operation* operation : context.getAllOperations()) placed += committed(*operation);
    EXPECT_EQ(placed, piecesOnPlan(context)) << "the plan holds exactly the placed pieces";
  }
}

TEST_F(PlanCancellation, AFileThatIsNoListOfIdsFailsAfterTheOperationListOnly) {
  struct Row {
    const char* content;
    const char* reason;
    const char* printed;
  };
  const Row rows[] = {
      {R"({"ids": ["A_0"]})", "should be a list", ""},
      {R"(["A_0")", "", "Failed to parse, "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.content);
    aps::ApsContext context;
    plan(context);
    writeFile("input/operationsNeedCancelled.json", row.content);
    listPieces(context);
    testing::internal::CaptureStdout();
    const testsupport::Thrown thrown = testsupport::thrownBy(
        [&] { module<PlanCancellationModule>("planCancellationModule", "{}")->processSpec(&context); });
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_NE(nullptr, thrown.as<objweave::ParseErrorException>()) << thrown.what;
    const std::string path = (boost::filesystem::path(context.inputFolder) / "operationsNeedCancelled.json").string();
    const std::size_t named = thrown.what.find(path);
    ASSERT_NE(std::string::npos, named) << thrown.what;
    EXPECT_NE(std::string::npos, thrown.what.find(row.reason, named + path.size())) << thrown.what;
    EXPECT_EQ(0u, printed.find(row.printed)) << printed;
    EXPECT_EQ("A(A_0*) ~A_0 | B(B_0*) | C(C_0)", state(context)) << "nothing else changed";
    EXPECT_EQ(3u, context.operations.size()) << "the pieces left the operation list before the file was read";
    EXPECT_EQ(2u, piecesOnPlan(context));
  }
}

// Frozen work stays on its fixed timeline unless the file names it: a
// named frozen piece leaves the fixed timeline too, is recorded as
// cancelled, and its time is free for the solve after the cancellation;
// without a file (every split undone) it stays, and the solve books its
// time once.
TEST_F(FrozenPiecePlant, CancellationGivesBackAFrozenPieceOnlyWhenTheFileNamesIt) {
  struct Row {
    const char* content;  // nullptr: no file
    std::vector<std::string> cancelled;  // T's cancelled pieces
    std::vector<std::string> solved;     // the placed pieces after a solve
  };
  const Row rows[] = {
      {nullptr, {}, {"T_1 2026-Jan-05 08:00:00", "G_0 2026-Jan-05 10:00:00"}},
      {R"(["T_1", "G_0"])", {"T_1"}, {"T_0 2026-Jan-05 08:00:00", "G_0 2026-Jan-05 10:00:00"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.content ? row.content : "no file");
    boost::filesystem::remove("input/operationsNeedCancelled.json");
    if (row.content) writeFile("input/operationsNeedCancelled.json", row.content);
    aps::ApsContext context;
    testsupport::LogCapture log;
    run(context, {R"({"planCancellationModule": {}})"});
    EXPECT_EQ(row.cancelled.empty() ? std::vector<std::string>{"T_1 2026-Jan-05 08:00:00"} : std::vector<std::string>(),
              placedPieces(context));
    std::vector<std::string> cancelled;
    for (const aps::Operation* operation : context.getAllOperations()) {
      if (operation->getId() != "T") continue;
      for (const auto& piece : operation->getCancelledOperations()) cancelled.push_back(piece->getId());
    }
    EXPECT_EQ(row.cancelled, cancelled);
    EXPECT_FALSE(log.contains(log4cplus::WARN_LOG_LEVEL, "planCancellationModule: ")) << log.text();
    runModules(context, {R"({"solver4Rule": {}})"});
    EXPECT_EQ(row.solved, placedPieces(context));
    EXPECT_EQ(std::vector<std::string>(), checkPlan(context));
  }
}

}  // namespace
}  // namespace algorithm_test
