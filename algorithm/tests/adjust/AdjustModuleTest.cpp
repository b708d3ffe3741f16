// The adjustment module's step: its settings, its move file and its errors,
// and a whole step over a file (hand-back of work the move pushes out, the
// line rule set aside and handed back, candidate lists as before).
#include <gtest/gtest.h>

#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include <typeinfo>

#include <boost/filesystem.hpp>
#include <log4cplus/loglevel.h>

#include "adjust/AdjustPlant.h"
#include "algorithm/module/ReverseModule.h"
#include "algorithm/rule/UsabilityRule4Line.h"
#include "algorithm/strategy/OperationAssignStrategy4FreeTime.h"
#include "algorithm/strategy/OperationAssignStrategy4LastAssignable.h"
#include "kernel/manager/ValidatorMgr.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/OperationSchedule.h"
#include "libkestrel/xrule/RuleValidator.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Thrown.h"

namespace algorithm_test {
namespace {

using algorithm::AdjustModule;

std::vector<libkestrel::Rule*> installedLineRules() {
  std::vector<libkestrel::Rule*> rules;
  for (auto* rule : aps::ValidatorMgr::instance().getUsabilityValidator().getAllRules()) {
    if (typeid(*rule) == typeid(algorithm::UsabilityRule4Line)) rules.push_back(rule);
  }
  return rules;
}

// M1 (two days) holds A_0 B_0 C_0 D_0 from 08:00, M2 (08:00-10:00 only)
// holds X_0 Y_0; A-D may run on either, X and Y on M2 only. One line rule
// is installed for the test, the process's own line rules are kept aside.
class AdjustStep : public AdjustPlant {
 protected:
  void SetUp() override {
    AdjustPlant::SetUp();
    resource("M1", twoDays());
    resource("M2", {{testsupport::onDay(1, 8), testsupport::onDay(1, 10)}});
    before_ = installedLineRules();
    aps::ValidatorMgr::instance().eraseUsabilityRule(typeid(algorithm::UsabilityRule4Line).name());
    aps::ValidatorMgr::instance().addRule({&lineRule});
  }
  void TearDown() override {
    aps::ValidatorMgr::instance().eraseUsabilityRule(typeid(algorithm::UsabilityRule4Line).name());
    if (!before_.empty()) aps::ValidatorMgr::instance().addRule(before_);
    AdjustPlant::TearDown();
  }

  void planAll(aps::ApsContext& context) {
    plan(context, {{"A", {"M1", "M2"}}, {"B", {"M1", "M2"}}, {"C", {"M1", "M2"}}, {"D", {"M1", "M2"}},
                   {"X", {"M2"}}, {"Y", {"M2"}}});
    find(context, "C")->setStatus(aps::Operation::StatusEnum::locked);
    find(context, "C_0")->setStatus(aps::Operation::StatusEnum::locked);
  }

  // Runs the configured module; answers what it printed.
  static std::string step(aps::ApsContext& context, const std::string& settings = "{}") {
    const auto module = SolverPlant::module<AdjustModule>("adjustmentModule", settings);
    testing::internal::CaptureStdout();
    try {
      module->processSpec(&context);
    } catch (...) {
      testing::internal::GetCapturedStdout();
      throw;
    }
    return testing::internal::GetCapturedStdout();
  }

  // Moves B_0 from M1 to M2, where its record gives it no duration.
  void moveB0WhereItHasNoDuration(aps::ApsContext& context) {
    for (const boost::shared_ptr<aps::CandidateResource>& candidate :
         find(context, "B_0")->getAllCandidateResources()) {
      if (candidate->resource()->resourceId == "M2") {
        candidate->getImpl()->processDuration = aps::CandidateResourceImpl::DurationCalInfo();
      }
    }
    writeFile("input/adjustmentForOperation.json",
              R"([{"from": {"resourceId": "M1", "prevOperationId": "A_0"}, "to": {"resourceId": "M2"},
                   "operationIds": ["B_0"]}])");
    step(context);
  }

  algorithm::UsabilityRule4Line lineRule;

 private:
  std::vector<libkestrel::Rule*> before_;
};

const char* const kStepM1 = "A_0 08:00 B_0 09:00 C_0 10:00 D_0 11:00";
const char* const kStepM2 = "X_0 08:00 Y_0 09:00";

TEST_F(AdjustStep, ABadMoveFileStopsTheStepBeforeAnythingIsTakenOff) {
  struct Row {
    const char* scene;
    const char* file;
    const char* error;    // how the exception's text goes on after the file's path
    const char* printed;  // how standard output begins
  };
  const Row rows[] = {
      {"unknown operation", R"([{"operationIds": ["B_0", "Q"]}])", ".[0].operationIds Q foregin key missing",
       "ERROR, Can not found Q"},
      {"unknown resource", R"([{"to": {"resourceId": "M9"}, "operationIds": ["B_0"]}])",
       ".[0].to.resourceId M9 foregin key missing", "ERROR, Can not found M9"},
      {"unknown anchor",
       R"([{"operationIds": ["A_0"]}, {"to": {"resourceId": "M2", "prevOperationId": "nope"}, "operationIds": ["B_0"]}])",
       ".[1].to.prevOperationId can not find foreign obj nope", ""},
      {"no resource in a position", R"([{"from": {"prevOperationId": "A_0"}, "operationIds": ["B_0"]}])",
       ".[0].from.resourceId not found", ""},
      {"unknown key", R"([{"comment": "x", "operationIds": ["B_0"]}])", ".[0] unknown json key:[comment]", ""},
      {"object root", R"({"operationIds": ["B_0"]})", " should be a list", ""},
      {"no operationIds", R"([{"to": {"resourceId": "M2"}}])", ".[0].operationIds not found", ""},
      {"malformed", R"([{"operationIds": )", " * Line 1, Column 19", "Failed to parse, * Line 1, Column 19"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.scene);
    aps::ApsContext context;
    planAll(context);
    const std::vector<boost::shared_ptr<aps::CandidateResource>> candidates = find(context, "B_0")->getCandidateResource();
    writeFile("input/adjustmentForOperation.json", row.file);
    testing::internal::CaptureStdout();
    const testsupport::Thrown thrown = testsupport::thrownBy([&] {
      SolverPlant::module<AdjustModule>("adjustmentModule", "{}")->processSpec(&context);
    });
    const std::string printed = testing::internal::GetCapturedStdout();
    const std::string path = tempDir() + "/input/adjustmentForOperation.json";
    EXPECT_EQ("objweave::ParseErrorException", thrown.type);
    EXPECT_EQ(0u, thrown.what.rfind(path + row.error, 0)) << thrown.what;
    EXPECT_EQ(0u, printed.rfind(row.printed, 0)) << printed;
    EXPECT_EQ(kStepM1, onResource(context, "M1"));
    EXPECT_EQ(kStepM2, onResource(context, "M2"));
    EXPECT_EQ(candidates, find(context, "B_0")->getCandidateResource());
    EXPECT_EQ(std::vector<libkestrel::Rule*>{&lineRule}, installedLineRules());
  }
}

TEST_F(AdjustStep, AChainWithoutASchedulingParameterFailsBeforeAnythingIsTakenOff) {
  aps::ApsContext context;
  planAll(context);
  context.schedulingParameter.reset();
  writeFile("input/adjustmentForOperation.json", R"([{"to": {"resourceId": "M2"}, "operationIds": ["B_0"]}])");
  const testsupport::Thrown thrown = testsupport::thrownBy([&] { step(context); });
  EXPECT_EQ("adjustmentModule: the context has no scheduling parameter: run \"confLoader\" first", thrown.what);
  EXPECT_EQ(kStepM1, onResource(context, "M1"));
  EXPECT_EQ(std::vector<libkestrel::Rule*>{&lineRule}, installedLineRules());
}

// No file, an empty list and a link to nothing are no move: the step
// leaves the plan, the operations and what the result writes of them as
// the solver left them, and only a link to nothing is said.
TEST_F(AdjustStep, WithoutMovesThePlanStaysAsTheSolverLeftIt) {
  struct Row {
    const char* scene;
    const char* file;  // null: no file
    bool link;         // the file's name is a link to a file that does not exist
    std::vector<std::string> said;  // the step's own log lines
  };
  const std::string path = (boost::filesystem::path(tempDir()) / "input/adjustmentForOperation.json").string();
  const Row rows[] = {
      {"no file", nullptr, false, {}},
      {"an empty list", "[]", false, {}},
      {"a link to nothing", nullptr, true, {"adjustmentModule: " + path + " is a link to nothing; no move is applied"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.scene);
    aps::ApsContext context;
    planAll(context);
    boost::filesystem::remove(path);
    if (row.file) writeFile("input/adjustmentForOperation.json", row.file);
    if (row.link) boost::filesystem::create_symlink(tempDir() + "/input/moves-gone.json", path);
    const std::list<boost::shared_ptr<aps::Operation>> backlog = context.backlogOperations;
    ASSERT_FALSE(backlog.empty());
    std::map<const aps::Operation*, std::pair<const void*, const void*>> before;
    for (const aps::Operation* operation : context.getAllOperations()) {
      before[operation] = {operation->getSchedule().get(), operation->getLastScheduledInfo().get()};
    }
    const testsupport::LogCapture log;
    EXPECT_EQ("", step(context)) << "no solver runs";
    EXPECT_EQ(kStepM1, onResource(context, "M1"));
    EXPECT_EQ(kStepM2, onResource(context, "M2"));
    EXPECT_EQ(backlog, context.backlogOperations) << "the result's key figures are taken over the asked-for backlog";
    std::vector<std::string> said;
    for (const auto& record : log.records()) {
      if (record.message.rfind("adjustmentModule:", 0) == 0) said.push_back(record.message);
    }
    EXPECT_EQ(row.said, said);
    for (const aps::Operation* operation : context.getAllOperations()) {
      EXPECT_TRUE(operation->getOutputStatus()) << operation->getId() << " is written with its schedules";
      const std::pair<const void*, const void*> now(operation->getSchedule().get(),
                                                    operation->getLastScheduledInfo().get());
      EXPECT_EQ(before[operation], now) << operation->getId() << " keeps its placement and its last plan";
    }
    EXPECT_EQ(std::vector<libkestrel::Rule*>{&lineRule}, installedLineRules());
  }
}

TEST_F(AdjustStep, AMoveWritesBackAsItWasRead) {
  aps::ApsContext context;
  planAll(context);
  const std::string text =
      R"([{"from": {"resourceId": "M1", "prevOperationId": "A_0"}, "to": {"resourceId": "M2"},
          "operationIds": ["B_0", "D_0", "B_0"]}, {"operationIds": []}])";
  writeFile("input/adjustmentForOperation.json", text);
  const auto moves = SolverPlant::module<AdjustModule>("adjustmentModule", "{}")->loadAdjustments(&context);
  ASSERT_TRUE(moves);
  ASSERT_EQ(2u, moves->size());
  EXPECT_EQ((std::vector<aps::Operation*>{find(context, "B_0"), find(context, "D_0"), find(context, "B_0")}),
            moves->front().operationIds);
  EXPECT_FALSE(moves->back().from);
  Json::Value written(Json::arrayValue);
  for (algorithm::Adjustment4Operation& move : *moves) written.append(testsupport::encodeOf(move));
  EXPECT_EQ(testsupport::parseJson(text), written);
}

TEST_F(AdjustStep, SettingsAndTheirDefaults) {
  const AdjustModule unbound;
  EXPECT_FALSE(unbound.isConfigured());
  EXPECT_EQ("", unbound.getFileName());
  EXPECT_FALSE(unbound.getAssignStrategy());
  EXPECT_TRUE(boost::dynamic_pointer_cast<algorithm::ApsSolver4Rule>(unbound.getSolver()));

  struct Row {
    const char* settings;
    bool lastAssignable;  // else earliest-available
    const char* madeAs;   // the name the strategy answers
  };
  const Row rows[] = {
      {"{}", false, "EarliestAvailable"},
      // Exactly "last" or "Last": a new default strategy, its settings dropped.
      {R"({"assignStrategyForOperation": {"Last": {"x": 1}}})", true,
       typeid(algorithm::OperationAssignStrategy4LastAssignable).name()},
      {R"({"assignStrategyForOperation": {"LAST": {}}})", true, "LAST"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.settings);
    // Leniently and against the "Module" register, as the executor reads "conf.json".
    AdjustModule module;
    testsupport::decodeInto(testsupport::parseJson(row.settings), module, true,
                            &aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::MODULE));
    EXPECT_TRUE(module.isConfigured());
    EXPECT_EQ("adjustmentForOperation.json", module.getFileName());
    const aps::OperationAssignStrategy* strategy = module.getAssignStrategy().get();
    ASSERT_TRUE(strategy);
    EXPECT_EQ(row.lastAssignable,
              dynamic_cast<const algorithm::OperationAssignStrategy4LastAssignable*>(strategy) != nullptr);
    EXPECT_EQ(!row.lastAssignable, dynamic_cast<const algorithm::OperationAssignStrategy4FreeTime*>(strategy) != nullptr);
    EXPECT_EQ(row.madeAs, strategy->getObjGenName());
    EXPECT_TRUE(boost::dynamic_pointer_cast<algorithm::ApsSolver4Rule>(module.getSolver()));
  }
  AdjustModule named;
  testsupport::decodeInto(
      testsupport::parseJson(R"({"adjustmentForOperationFileName": "moves.json", "solver": {"reverseModule": {}}})"),
      named, false, &aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::MODULE));
  EXPECT_EQ("moves.json", named.getFileName());
  EXPECT_TRUE(boost::dynamic_pointer_cast<algorithm::ReverseModule>(named.getSolver()));
}

// B_0 goes to the front of the full M2: X_0 follows it, Y_0 no longer fits
// and goes back to Y with its reason. On M1 the locked C_0 stays; A_0 and
// D_0 are placed around it.
TEST_F(AdjustStep, AMoveReplansWhatItDisturbsAndLeavesThePlantAsItFoundIt) {
  aps::ApsContext context;
  planAll(context);
  std::map<std::string, std::vector<boost::shared_ptr<aps::CandidateResource>>> candidates;
  for (aps::Operation* operation : context.getAllOperations()) {
    candidates[operation->getId()] = operation->getCandidateResource();
  }
  writeFile("input/adjustmentForOperation.json",
            R"([{"from": {"resourceId": "M1", "prevOperationId": "A_0"}, "to": {"resourceId": "M2"},
                 "operationIds": ["B_0"]}])");
  step(context);

  EXPECT_EQ("A_0 08:00 D_0 09:00 C_0 10:00", onResource(context, "M1"));
  EXPECT_EQ("B_0 08:00 X_0 09:00", onResource(context, "M2"));
  aps::Operation& y = *find(context, "Y");
  EXPECT_TRUE(y.getSplittedOperations().empty()) << "Y_0 is handed back";
  EXPECT_FALSE(reasons(y).empty());
  EXPECT_EQ(std::vector<std::string>{}, checkPlan(context));
  for (aps::Operation* operation : context.getAllOperations()) {
    EXPECT_EQ(candidates[operation->getId()], operation->getCandidateResource()) << operation->getId();
  }
  EXPECT_EQ(std::vector<libkestrel::Rule*>{&lineRule}, installedLineRules());
}

// The target's candidate gives the moved part no duration: the list solver
// refuses such a candidate, and the step takes the part back off and hands
// it to its parent with the reason.
TEST_F(AdjustStep, APartTheTargetGivesNoDurationIsHandedBackWithItsReason) {
  aps::ApsContext context;
  planAll(context);
  moveB0WhereItHasNoDuration(context);

  aps::Operation& b = *find(context, "B");
  EXPECT_TRUE(b.getSplittedOperations().empty()) << "B_0 is handed back";
  EXPECT_EQ(std::vector<std::string>{"TIME_NOT_FOUND:CM2,"}, reasons(b)) << "M2's resource code";
  EXPECT_EQ(std::string::npos, onResource(context, "M2").find("B_0")) << onResource(context, "M2");
  EXPECT_EQ(std::vector<std::string>{}, checkPlan(context));
}

// B_0 cannot be placed on its target and goes back to B; Z on M3 made
// B's units into its own: it comes off the plan too, saying it waits for
// unplaced work, and no placed work is left pairing with units nobody makes.
TEST_F(AdjustStep, TheSuccessorOfAPartHandedBackComesOffWithIt) {
  resource("M3", twoDays());
  recordExtras["B"] = R"("nextOperationId": "Z")";
  recordExtras["Z"] = R"("prevOperationId": "B", "connType": "ES")";
  aps::ApsContext context;
  plan(context, {{"A", {"M1", "M2"}}, {"B", {"M1", "M2"}}, {"C", {"M1", "M2"}}, {"D", {"M1", "M2"}},
                 {"X", {"M2"}}, {"Y", {"M2"}}, {"Z", {"M3"}}});
  ASSERT_EQ("Z_0 10:00", onResource(context, "M3"));
  moveB0WhereItHasNoDuration(context);

  EXPECT_TRUE(find(context, "B")->getSplittedOperations().empty()) << "B_0 is handed back";
  EXPECT_EQ("", onResource(context, "M3"));
  EXPECT_EQ(std::vector<std::string>{"PREVIOUS_OR_NEXT_UN_SCHEDULED:"}, reasons(*find(context, "Z")));
  EXPECT_EQ(std::vector<std::string>{}, checkPlan(context));
}

}  // namespace
}  // namespace algorithm_test
