// The step that places the successors of a tagged operation together with
// it: whole solver runs on a small plant, where a successor that cannot be
// placed takes the whole placement back, and its required key.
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

const char kTogetherHelper[] =
    R"({"withSplit": {"postProcessors": [{"scheduleTogether": {"operationTagsWithNext": ["Z", "T"]}},
                                          {"makeEffective": {}}]}})";

class TogetherRun : public SolverPlant {
 protected:
  void SetUp() override {
    SolverPlant::SetUp();
    resource("M1", {{at(8), at(17)}});
  }
  void run(aps::ApsContext& context) {
    const auto solver = module<algorithm::ApsSolver4Rule>(
        "solver4Rule", std::string(R"({"schedulingParameter": )") + kSolverParameter +
                           R"(, "assignHelper": )" + kTogetherHelper + "}");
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
  aps::ApsContext context;
  // D is no successor to bring: it is "unplanned". Neither D nor E is in
  // the backlog, so only the step can place them.
  load(context,
       {op("A", on({"M1"}) + R"(, "tags": ["T"])"), op("B", on({"M1"}) + ", " + after("A")),
        op("C", on({"M1"}) + ", " + after("A")), op("X", on({"M1"})),
        op("D", on({"M1"}) + R"(, "prevOperationId": "X")"), op("E", on({"M1"}) + ", " + after("D"))},
       {"A", "X"});
  run(context);
  EXPECT_EQ("M1 2021-Mar-04 08:00:00-09:00:00", placement(*find(context, "A")));
  EXPECT_NE("-", placement(*find(context, "B")));
  EXPECT_NE("-", placement(*find(context, "C")));
  EXPECT_NE("-", placement(*find(context, "X")));
  EXPECT_EQ("-", placement(*find(context, "D"))) << "untagged X brings nothing along";
  EXPECT_EQ("-", placement(*find(context, "E")));
  EXPECT_EQ(std::vector<std::string>{}, checkPlan(context));
}

TEST_F(TogetherRun, ASuccessorThatCannotBePlacedTakesTheWholePlacementBack) {
  aps::ApsContext context;
  load(context,
       {op("A", on({"M1"}) + R"(, "tags": ["T"])"), op("B", on({"M1"}) + ", " + after("A")),
        op("C", R"("operationOnResource": [], )" + after("A"))},
       {"A"});
  run(context);
  EXPECT_EQ("-", placement(*find(context, "A")));
  EXPECT_EQ("-", placement(*find(context, "B"))) << "placed first, then rolled back";
  EXPECT_EQ("-", placement(*find(context, "C")));
  EXPECT_TRUE(resourceEmpty(context));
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
