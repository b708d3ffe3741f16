// "resourceMinimizationModule": which resource each attempt tries, what the
// on-time share of work orders and the placed work decide, the dump folder
// of each attempt, a backlog that repeats an operation, and a run that finds
// a candidate but has no chain or no configuration. Frozen work through whole
// runs is pinned by the scenario "resource-minimisation-frozen".
#include <string>
#include <typeinfo>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <log4cplus/loglevel.h>

#include "SolverPlant.h"
#include "algorithm/module/ApsSolver4Rule.h"
#include "algorithm/module/ResourceMinimizationModule.h"
#include "algorithm/rule/UsabilityRule4ResourceAvailable.h"
#include "kernel/manager/ValidatorMgr.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/WorkOrder.h"
#include "libkestrel/module/ChainedModuleV2.h"
#include "libkestrel/module/ModuleProcessor.h"
#include "libkestrel/xrule/RuleValidator.h"
#include "testsupport/Json.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Binding.h"
#include "testsupport/Thrown.h"

namespace algorithm_test {
namespace {

using algorithm::ResourceMinimizationModule;
using testsupport::onDay;

// A chain step that records the dump folder it runs in.
class DumpDirRecorder : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  void processSpec(aps::ApsContext* context) override { seen.push_back(context->dumpDir); }
  std::vector<std::string> seen;
};

// The "资源:" lines, in order.
std::vector<std::string> verdicts(const testsupport::LogCapture& log) {
  std::vector<std::string> lines;
  for (const auto& record : log.records()) {
    if (record.message.rfind("资源:", 0) == 0) lines.push_back(record.message);
  }
  return lines;
}

// The resources' "available" flag is honoured through the usability rule the
// rule loader installs; the test installs its own and puts the process's
// back afterwards.
class ResourceMinimization : public SolverPlant {
 protected:
  void SetUp() override {
    SolverPlant::SetUp();
    for (auto* rule : aps::ValidatorMgr::instance().getUsabilityValidator().getAllRules()) {
      if (typeid(*rule) == typeid(algorithm::UsabilityRule4ResourceAvailable)) before_.push_back(rule);
    }
    aps::ValidatorMgr::instance().eraseUsabilityRule(typeid(algorithm::UsabilityRule4ResourceAvailable).name());
    aps::ValidatorMgr::instance().addRule({&availableRule_});
  }
  void TearDown() override {
    aps::ValidatorMgr::instance().eraseUsabilityRule(typeid(algorithm::UsabilityRule4ResourceAvailable).name());
    if (!before_.empty()) aps::ValidatorMgr::instance().addRule(before_);
    SolverPlant::TearDown();
  }

  static boost::shared_ptr<libkestrel::Module> ruleSolver() {
    return module("solver4Rule", std::string(R"({"schedulingParameter": )") + kSolverParameter + "}");
  }

  // Plans X, which A or B can make, due at 00:00 of `dueDay`; `used` is
  // the resource X went to, `idle` the other one.
  void planX(aps::ApsContext& context, const std::vector<std::string>& backlog, int dueDay, aps::Resource*& used,
             aps::Resource*& idle) {
    load(context, {op("X", on({"A", "B"}))}, backlog);
    context.workOrders.front()->dueDate = onDay(dueDay, 0);
    ruleSolver()->processImp(&context);
    const std::string planned = placement(*find(context, "X"));
    ASSERT_NE("-", planned);
    const bool onA = planned.rfind("A ", 0) == 0;
    used = context.resources[onA ? 0 : 1].get();
    idle = context.resources[onA ? 1 : 0].get();
  }

  // A chain of the given steps.
  static boost::shared_ptr<libkestrel::ChainedModuleV2> chainOf(
      const std::vector<boost::shared_ptr<libkestrel::Module>>& steps) {
    const auto chain = boost::make_shared<libkestrel::ChainedModuleV2>();
    for (const auto& step : steps) chain->addModule(step);
    return chain;
  }

 private:
  algorithm::UsabilityRule4ResourceAvailable availableRule_;
  std::vector<libkestrel::Rule*> before_;
};

TEST_F(ResourceMinimization, KeepsAResourceOutWhileDeliveryHoldsAndPutsThePlanBackWhenItDrops) {
  resource("A", {{onDay(1, 8), onDay(1, 12)}});
  resource("B", {{onDay(1, 8), onDay(1, 12)}});
  aps::ApsContext context;
  aps::Resource* used = nullptr;
  aps::Resource* idle = nullptr;
  ASSERT_NO_FATAL_FAILURE(planX(context, {"X"}, 5, used, idle));
  const std::string planned = placement(*find(context, "X"));

  const auto recorder = boost::make_shared<DumpDirRecorder>();
  ResourceMinimizationModule step;
  step.chainedModules = chainOf({ruleSolver(), recorder});
  context.dumpDir = "dump/";
  testsupport::LogCapture log;
  step.processSpec(&context);

  // The idle resource has the fewest schedules: without it X is still on
  // time. Without the other one as well, X is not placed at all.
  EXPECT_EQ((std::vector<std::string>{"资源:" + idle->resourceCode + "禁用成功!",
                                      "资源:" + used->resourceCode + "禁用失败!"}),
            verdicts(log));
  EXPECT_FALSE(idle->available);
  EXPECT_TRUE(used->available);
  EXPECT_EQ(planned, placement(*find(context, "X"))) << "the saved piece is back where it was";
  EXPECT_EQ(1u, find(context, "X")->getSplittedOperations().size());
  EXPECT_EQ(1u, used->getCurentSolution()->getAllSchedules().size()) << "placed once";
  EXPECT_TRUE(idle->getCurentSolution()->getAllSchedules().empty());
  EXPECT_EQ((std::vector<std::string>{"dump//0/1_" + recorder->getModuleName() + "/",
                                      "dump//1/1_" + recorder->getModuleName() + "/"}),
            recorder->seen);
  EXPECT_EQ("dump/", context.dumpDir);
  EXPECT_EQ(std::vector<std::string>(), checkPlan(context));
}

// X needs A, Z needs B, Y fits on neither: taking either resource out
// leaves X or Z unplaced, so both attempts are undone, and Y keeps the
// reasons it had, not those of a plan without one of its resources.
TEST_F(ResourceMinimization, AnUndoneAttemptGivesBackTheReasonsItFound) {
  resource("A", {{onDay(1, 8), onDay(1, 12)}});
  resource("B", {{onDay(1, 8), onDay(1, 12)}});
  aps::ApsContext context;
  load(context, {op("X", on({"A"})), op("Z", on({"B"})), op("Y", on({"A", "B"}, "05:00:00"))}, {"X", "Z", "Y"});
  ruleSolver()->processImp(&context);
  ASSERT_EQ("-", placement(*find(context, "Y")));
  const Json::Value reasons = find(context, "Y")->getFailedReason();
  ASSERT_FALSE(reasons.empty());

  ResourceMinimizationModule step;
  step.chainedModules = chainOf({ruleSolver()});
  testsupport::LogCapture log;
  step.processSpec(&context);

  EXPECT_EQ((std::vector<std::string>{"资源:CA禁用失败!", "资源:CB禁用失败!"}), verdicts(log));
  EXPECT_EQ(reasons, find(context, "Y")->getFailedReason());
  EXPECT_EQ(std::vector<std::string>(), checkPlan(context));
}

TEST_F(ResourceMinimization, TriesMainResourcesWithoutLateWorkFewestSchedulesFirstEarlierOnATie) {
  resource("B", {{onDay(1, 8), onDay(1, 12)}});
  resource("A", {{onDay(1, 8), onDay(1, 12)}});
  resource("T", {{onDay(1, 8), onDay(1, 12)}});
  resource("L", {{onDay(1, 8), onDay(1, 12)}});
  resource("O", {{onDay(1, 8), onDay(1, 12)}});
  aps::ApsContext context;
  load(context, {op("X", on({"L"}))}, {"X"});
  // O is out of service in the input: there is nothing to take out, and an
  // undone attempt must not bring it into service.
  context.resources[4]->available = false;
  ruleSolver()->processImp(&context);
  const std::string planned = placement(*find(context, "X"));
  ASSERT_EQ("L 2021-Mar-04 08:00:00-09:00:00", planned);
  // X's piece ends after its latest end: L carries late work.
  find(context, "X")->getSplittedOperations().front()->setLatestEnd(onDay(1, 8, 30));
  context.resources[2]->resourceType = aps::ResourceTypeEnum::toolResource;

  const auto recorder = boost::make_shared<DumpDirRecorder>();
  ResourceMinimizationModule step;
  step.chainedModules = chainOf({recorder});
  testsupport::LogCapture log;
  step.processSpec(&context);

  // B and A hold nothing; B is listed first. The chain places nothing, so
  // each attempt leaves X unplaced, delivery drops and X comes back.
  EXPECT_EQ((std::vector<std::string>{"资源:CB禁用失败!", "资源:CA禁用失败!"}), verdicts(log));
  EXPECT_EQ(2u, recorder->seen.size())
      << "the tool resource, the one with late work and the one out of service are never tried";
  for (const auto& resource : context.resources) {
    EXPECT_EQ(resource->resourceId != "O", resource->available) << resource->resourceId;
  }
  EXPECT_EQ(planned, placement(*find(context, "X")));
  EXPECT_EQ(std::vector<std::string>(), checkPlan(context));
}

TEST_F(ResourceMinimization, WithoutItsChainACandidateFailsTheRunBeforeAnythingChanges) {
  resource("A", {{onDay(1, 8), onDay(1, 12)}});
  aps::ApsContext context;
  load(context, {op("X", on({"A"}))}, {"X"});
  ruleSolver()->processImp(&context);
  const std::string planned = placement(*find(context, "X"));

  ResourceMinimizationModule step;
  testsupport::decodeInto(testsupport::parseJson("{}"), step);
  const testsupport::Thrown thrown = testsupport::thrownBy([&] { step.processSpec(&context); });
  EXPECT_EQ(
      "module resourceMinimizationModule: conf.json key \"chainedModules\" is missing; resource [A] can not be "
      "re-planned without it",
      thrown.what);
  EXPECT_TRUE(context.resources.front()->available);
  EXPECT_EQ(planned, placement(*find(context, "X")));

  aps::ApsContext empty;
  EXPECT_NO_THROW(step.processSpec(&empty)) << "no candidate, no chain needed";
}

// The first test's plant, as a table. Where X's order is due before the
// plan begins, the on-time figure is 0 before and after every attempt and
// cannot tell; without the resource X is on the re-plan places nothing, so
// that resource stays in service all the same and X where it was. With X
// listed twice in the backlog the attempts are those of one X (the second
// one puts X back once), and the repeat is named.
TEST_F(ResourceMinimization, KeepsAResourceOutOnlyWhenTheRePlanPlacesWhatThePlanPlaced) {
  struct Row {
    const char* name;
    std::vector<std::string> backlog;
    int dueDay;     // X's order due at 00:00 of this day of the plan
    double figure;  // the on-time share before the run
    const char* warning;  // or null
  };
  const std::vector<Row> rows = {
      {"every order already late", {"X"}, 1, 0, nullptr},
      {"X listed twice",
       {"X", "X"},
       5,
       100,
       "module resourceMinimizationModule: operationsNeedSchedule.json.[1] operation [X] is listed before; the repeat "
       "is left out"},
  };
  resource("A", {{onDay(1, 8), onDay(1, 12)}});
  resource("B", {{onDay(1, 8), onDay(1, 12)}});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    aps::ApsContext context;
    aps::Resource* used = nullptr;
    aps::Resource* idle = nullptr;
    ASSERT_NO_FATAL_FAILURE(planX(context, row.backlog, row.dueDay, used, idle));
    const std::string planned = placement(*find(context, "X"));
    ASSERT_EQ(row.figure, ResourceMinimizationModule::getKPI(context));

    ResourceMinimizationModule step;
    step.chainedModules = chainOf({ruleSolver()});
    testsupport::LogCapture log;
    testing::internal::CaptureStdout();
    const testsupport::Thrown thrown = testsupport::thrownBy([&] { step.processSpec(&context); });
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(thrown.thrown) << thrown.what;

    EXPECT_EQ((std::vector<std::string>{"资源:" + idle->resourceCode + "禁用成功!",
                                        "资源:" + used->resourceCode + "禁用失败!"}),
              verdicts(log));
    EXPECT_FALSE(idle->available);
    EXPECT_TRUE(used->available);
    EXPECT_EQ(planned, placement(*find(context, "X")));
    EXPECT_EQ(1u, find(context, "X")->getSplittedOperations().size());
    EXPECT_EQ(1u, used->getCurentSolution()->getAllSchedules().size()) << "placed once";
    std::vector<std::string> warnings;
    for (const auto& record : log.records()) {
      if (record.level == log4cplus::WARN_LOG_LEVEL) warnings.push_back(record.message);
    }
    EXPECT_EQ(row.warning ? std::vector<std::string>{row.warning} : std::vector<std::string>(), warnings);
    EXPECT_EQ(std::vector<std::string>(), checkPlan(context));
  }
}

// A chain without "confLoader" leaves the context's scheduling parameter
// without strategies: the run fails naming the module and the missing
// step before any resource is switched off.
TEST_F(ResourceMinimization, WithoutConfLoaderACandidateFailsTheRunBeforeAnythingChanges) {
  resource("A", {{onDay(1, 8), onDay(1, 12)}});
  aps::ApsContext context;
  load(context, {op("X", on({"A"}))}, {"X"});

  ResourceMinimizationModule step;
  step.chainedModules = chainOf({module("solver4Rule", "{}")});
  testing::internal::CaptureStdout();
  const testsupport::Thrown thrown = testsupport::thrownBy([&] { step.processSpec(&context); });
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(
      "module resourceMinimizationModule: the chain lacks \"confLoader\" before this module: the context has no "
      "scheduling parameter (\"sortStrategyForOperation\") to re-plan with; resource [A] is left in service",
      thrown.what);
  EXPECT_TRUE(context.resources.front()->available);
}

TEST_F(ResourceMinimization, ReadsItsChainWhenDecodingAndWritesNoneBack) {
  const auto step = module<ResourceMinimizationModule>("resourceMinimizationModule",
                                                      R"({"chainedModules": {"modules": [{"solver4Rule": {}}]}})");
  ASSERT_TRUE(step && step->chainedModules);
  ASSERT_EQ(1u, step->chainedModules->getModules().size());
  EXPECT_TRUE(boost::dynamic_pointer_cast<algorithm::ApsSolver4Rule>(step->chainedModules->getModules().front()));
  EXPECT_FALSE(testsupport::encodeOf(*step).isMember("chainedModules"));
}

}  // namespace
}  // namespace algorithm_test
