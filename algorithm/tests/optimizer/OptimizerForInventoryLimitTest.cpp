// The inventory-limit optimiser, whose own score only a customer plug-in
// registers: without it the optimiser cannot be bound; with the test
// plug-in's stand-in (minus the hours of stock held before a demand) its
// walk goes back from the operation itself, then forward from itself, and a
// trial stays only when that score rises.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "algorithm/localOptimizer/optimizer/OptimizerForInventoryLimit.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/utility/Singleton.h"
#include "libkestrel/module/DllManager.h"
#include "optimizer/OptimizerPlant.h"
#include "optimizer/RecordedTrials.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/Thrown.h"

namespace algorithm_test {
namespace {

const char kHeldStockName[] = "evaluationFunctionForInventoryLimit";

class InventoryLimitMove : public OptimizerPlant {};

TEST_F(InventoryLimitMove, NeedsThePluginsScoreAndKeepsOnlyTrialsThatRaiseIt) {
  objweave::ClassRegister& scores =
      aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::EVALUATION_FUNCTION_STRATEGY);
  ASSERT_EQ(0u, scores.getTable().count(objweave::ClassRegisterBase::normalizeName(kHeldStockName)))
      << "no plug-in of this process registered the score";

  {
    algorithm::OptimizerForInventoryLimit unbound;
    testing::internal::CaptureStdout();
    const testsupport::Thrown thrown =
        testsupport::thrownBy([&] { testsupport::decodeInto(testsupport::parseJson("{}"), unbound); });
    EXPECT_EQ("ERROR can not find class 'evaluationFunctionForInventoryLimit'\n",
              testing::internal::GetCapturedStdout());
    EXPECT_NE(std::string::npos, thrown.what.find("evaluationFunctionForInventoryLimit miss register")) << thrown.what;
  }

  // The register gets its table back at the end, so the other tests of the
  // process see the library's names only.
  const auto restoreScores = scores.backup();
  {
    testsupport::LogCapture quiet;  // loading is logged
    testing::internal::CaptureStdout();
    aps::Singleton<libkestrel::DllManager>::instance().findOrCreateDll("inventory_limit_score_plugin",
                                                                       APS_TEST_PLUGIN_DIR);
    testing::internal::GetCapturedStdout();
  }

  const struct {
    const char* scene;
    const char* operation;
    const char* settings;  // the optimiser's own
    const char* score;     // its own score's keys, in the same object
    bool record;           // refuse and record every trial
    std::vector<std::string> trials;
    bool kept;
    const char* onM1;
  } rows[] = {
      {"itself back to the head, then forward from itself", "B_0", "{}", "{}", true,
       {"A_0 B_0 C_0 D_0", "A_0 B_0 C_0 D_0", "A_0 B_0 C_0 D_0", "A_0 C_0 B_0 D_0", "A_0 C_0 D_0 B_0"}, false,
       "A_0 08:00 B_0 09:00 C_0 10:00 D_0 11:00"},
      {"maxSearchCount 1: itself once each way", "B_0", R"({"maxSearchCount": 1})", "{}", true,
       {"A_0 B_0 C_0 D_0", "A_0 B_0 C_0 D_0"}, false, "A_0 08:00 B_0 09:00 C_0 10:00 D_0 11:00"},
      {"less stock held: kept", "A_0", "{}", R"({"demandAt": "2021-03-04 12:00:00", "operations": ["A_0"]})", false,
       {}, true, "B_0 08:00 A_0 09:00 C_0 10:00 D_0 11:00"},
      {"every move holds more stock: nothing kept", "D_0", "{}",
       R"({"demandAt": "2021-03-04 12:00:00", "operations": ["D_0"]})", false, {}, false,
       "A_0 08:00 B_0 09:00 C_0 10:00 D_0 11:00"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.scene);
    aps::ApsContext context;
    planAll(context);
    RecordedOptimizer<algorithm::OptimizerForInventoryLimit> optimizer;
    Json::Value settings = testsupport::parseJson(row.settings);
    const Json::Value score = testsupport::parseJson(row.score);
    for (const std::string& key : score.getMemberNames()) settings[key] = score[key];
    testsupport::decodeInto(settings, optimizer);
    const auto recorder = boost::make_shared<TrialRecordingValidator>();
    if (row.record) optimizer.addValidator(recorder);
    // The search's mean by the same score and settings.
    const auto mean = aps::RegistersManager::createObj<boost::shared_ptr<aps::IEvaluationFunction>>(
        aps::RegistersKey::EVALUATION_FUNCTION_STRATEGY,
        std::string("{\"") + kHeldStockName + "\": " + row.score + "}");
    double best = mean->getScoreMean(context.getOriginalSubOperations(), &context);
    const double before = best;
    const algorithm::MainResourcesLimit limit(resourceOf(context, "M1"));

    testsupport::LogCapture log;
    EXPECT_EQ(row.kept, optimizer.optimize(find(context, row.operation), &context, mean.get(), best));
    EXPECT_EQ(row.trials, recorder->sequences);
    EXPECT_EQ(row.onM1, onResource(context, "M1"));
    EXPECT_EQ(row.kept, best > before) << before << " to " << best;
    EXPECT_EQ(std::vector<std::string>{}, checkPlan(context));
  }
}

}  // namespace
}  // namespace algorithm_test
