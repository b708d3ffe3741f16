// The step that places the successors of a tagged operation together with
// it: whole solver runs on a small plant, where a successor that cannot be
// placed takes the whole placement back, a successor never takes the tagged
// operation's time, and its required key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SolverPlant.h"
#include "algorithm/module/ApsSolver4Rule.h"
#include "algorithm/strategies/postProcessors/ScheduleTogether.h"
#include "kernel/obj/Solution.h"
#include "kernel/utility/IOperationAssignHelper.h"
#include "testsupport/Thrown.h"

namespace algorithm_test {
namespace {

using testsupport::at;

// The helper's steps, for either assign helper, each with its own commit.
std::string togetherHelper(const std::string& kind) {
  const std::string commit = kind == "withSplit" ? "{}" : R"({"justSetAssign": true})";
  return R"({")" + kind + R"(": {"postProcessors": [{"scheduleTogether": {"operationTagsWithNext": ["Z", "T"]}},
                                                   {"makeEffective": )" +
         commit + "}]}}";
}

class TogetherRun : public SolverPlant {
 protected:
  void SetUp() override {
    SolverPlant::SetUp();
    resource("M1", {{at(8), at(17)}});
  }
  void run(aps::ApsContext& context, const std::string& kind) {
    const auto solver =
        module<algorithm::ApsSolver4Rule>("solver4Rule", std::string(R"({"schedulingParameter": )") + kSolverParameter +
                                                             R"(, "assignHelper": )" + togetherHelper(kind) + "}");
    testing::internal::CaptureStdout();
    solver->processSpec(&context);
    testing::internal::GetCapturedStdout();
  }
  static bool resourceEmpty(const aps::ApsContext& context) {
    for (const auto& resource : context.resources) {
      if (resource->getCurentSolution() && !resource->getCurentSolution()->getAllSchedules().empty()) return false;
    }
    return true;
  }
  static std::string after(const std::string& prev, const std::string& more = "") {
    return R"("prevOperationId": ")" + prev + R"(", "status": "complete")" + more;
  }
};

TEST_F(TogetherRun, TaggedOperationsBringTheirCompleteSuccessorsAlong) {
  for (const char* kind : {"withSplit", "withoutSplit"}) {
    aps::ApsContext context;
    // D is no successor to bring: it is "unplanned". Neither D nor E is in
    // the backlog, so only the step can place them.
    load(context,
         {op("A", on({"M1"}) + R"(, "tags": ["T"])"), op("B", on({"M1"}) + ", " + after("A")),
          op("C", on({"M1"}) + ", " + after("A")), op("X", on({"M1"})),
          op("D", on({"M1"}) + R"(, "prevOperationId": "X")"), op("E", on({"M1"}) + ", " + after("D"))},
         {"A", "X"});
    run(context, kind);
    EXPECT_EQ("M1 2021-Mar-04 08:00:00-09:00:00", placement(*find(context, "A"))) << kind;
    EXPECT_EQ("M1 2021-Mar-04 09:00:00-10:00:00", placement(*find(context, "B"))) << kind;
    EXPECT_EQ("M1 2021-Mar-04 10:00:00-11:00:00", placement(*find(context, "C"))) << kind;
    EXPECT_EQ("M1 2021-Mar-04 11:00:00-12:00:00", placement(*find(context, "X"))) << kind;
    EXPECT_EQ("-", placement(*find(context, "D"))) << kind << ": untagged X brings nothing along";
    EXPECT_EQ("-", placement(*find(context, "E"))) << kind;
    EXPECT_EQ(std::vector<std::string>{}, checkPlan(context)) << kind;
  }
}

TEST_F(TogetherRun, ASuccessorThatCannotBePlacedTakesTheWholePlacementBack) {
  for (const char* kind : {"withSplit", "withoutSplit"}) {
    aps::ApsContext context;
    load(context,
         {op("A", on({"M1"}) + R"(, "tags": ["T"])"), op("B", on({"M1"}) + ", " + after("A")),
          op("C", R"("operationOnResource": [], )" + after("A"))},
         {"A"});
    run(context, kind);
    EXPECT_EQ("-", placement(*find(context, "A"))) << kind;
    EXPECT_EQ("-", placement(*find(context, "B"))) << kind << ": placed first, then rolled back";
    EXPECT_EQ("-", placement(*find(context, "C"))) << kind;
    EXPECT_TRUE(resourceEmpty(context)) << kind;
  }
}

TEST_F(TogetherRun, ASuccessorThatMayStartWithItsPredecessorNeverTakesItsTime) {
  for (const char* kind : {"withSplit", "withoutSplit"}) {
    aps::ApsContext context;
    // B may start as soon as A starts, on A's only resource.
    load(context,
         {op("A", on({"M1"}) + R"(, "tags": ["T"])"), op("B", on({"M1"}) + ", " + after("A", R"(, "connType": "SS")"))},
         {"A"});
    run(context, kind);
    EXPECT_EQ("M1 2021-Mar-04 08:00:00-09:00:00", placement(*find(context, "A"))) << kind;
    EXPECT_EQ("M1 2021-Mar-04 09:00:00-10:00:00", placement(*find(context, "B"))) << kind;
    EXPECT_EQ(std::vector<std::string>{}, checkPlan(context)) << kind;
  }
}

TEST_F(TogetherRun, TheTagsAreRequired) {
  const testsupport::Thrown thrown = testsupport::thrownBy([] {
    aps::RegistersManager::createObj<boost::shared_ptr<aps::IOperationAssignHelper>>(
        aps::RegistersKey::ASSIGN_HELPER, R"({"withSplit": {"postProcessors": [{"scheduleTogether": {}}]}})");
  });
  EXPECT_NE(std::string::npos, thrown.what.find("operationTagsWithNext")) << thrown.what;
  EXPECT_NE(std::string::npos, thrown.what.find("not found")) << thrown.what;
}

}  // namespace
}  // namespace algorithm_test
