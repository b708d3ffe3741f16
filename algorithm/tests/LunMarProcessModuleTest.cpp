// "LunMarProcessModule": its binding, the order of its passes and what each
// run sees, what the infinite phase gives back however it ends, the continue
// pass's grouping, the backward adjustment, and whole runs on a small glass
// line checked by the plan checker, frozen work kept, and a "Reverse" run
// placed forwards with the context given back. "compareByTags" belongs to a customer
// plug-in, which no test of this binary loads: the tests that need it
// register a stand-in under that name for their own scope only.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "FrozenPiecePlant.h"
#include "SolverPlant.h"
#include "algorithm/counters/InventoryBoundaries.h"
#include "algorithm/module/ApsSolver4Rule.h"
#include "algorithm/module/LunMarProcessModule.h"
#include "algorithm/module/ReverseModule.h"
#include "algorithm/strategy/OperationAssignStrategy4FreeTime.h"
#include "fakes/HandSplitOperation.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/manager/CounterManager.h"
#include "kernel/manager/TransportationDurMgr.h"
#include "kernel/manager/TransportationDuration.h"
#include "kernel/obj/Solution.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "kernel/strategy/OperationCompareParameter.h"
#include "libkestrel/module/ChainedModule.h"
#include "libkestrel/time/TimeFormat.h"
#include "objweave/ParseErrorException.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Thrown.h"
#include "testsupport/Times.h"

namespace algorithm_test {
namespace {

using lunmar::LunMarProcessModule;
using testsupport::at;

// Stands in for the plug-in's "compareByTags": operations carrying one of
// "tags" first.
class TagsFirst : public aps::CompareStrategy<aps::OperationCompareParameter> {
 public:
  bool natureLess(const aps::OperationCompareParameter& parameter) const override {
    return carries(*parameter.first) && !carries(*parameter.second);
  }
  void setBind(objweave::Binder* binder, bool decoding) override {
    binder->bind("tags", tags, &tags);
    aps::CompareStrategy<aps::OperationCompareParameter>::setBind(binder, decoding);
  }
  std::vector<std::string> tags;

 private:
  bool carries(const aps::Operation& operation) const {
    for (const std::string& tag : tags) {
      if (operation.hasTag(tag)) return true;
    }
    return false;
  }
};

// The stand-in under "compareByTags" while it lives; the register gets its
// table back afterwards.
class TagsFirstRegistered {
 public:
  TagsFirstRegistered()
      : restore_(aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::OPERATION_COMPARE).backup()) {
    aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::OPERATION_COMPARE)
        .regClass<TagsFirst>("compareByTags");
  }

 private:
  boost::shared_ptr<objweave::ClassRegisterBase::Table> restore_;
};

// A solver that places nothing and notes, for every run, the run's dump
// folder and its backlog.
class Recorder : public LunMarProcessModule::Solver {
 public:
  explicit Recorder(std::vector<std::string>& runs, const char* name = "") : runs_(runs), name_(name) {}
  void processSpec(aps::ApsContext* context) override {
    std::string text = name_ + context->dumpDir + ":";
    for (const auto& operation : context->backlogOperations) text += " " + operation->getId();
    runs_.push_back(text);
  }

 private:
  std::vector<std::string>& runs_;
  std::string name_;
};

class Failing : public LunMarProcessModule::Solver {
 public:
  void processSpec(aps::ApsContext*) override { throw std::runtime_error("solver broke"); }
};

// Binding makes the infinite phase's order once, which names the stand-in.
boost::shared_ptr<LunMarProcessModule> lunmarModule(const std::string& settings) {
  const TagsFirstRegistered tagsFirst;
  return boost::dynamic_pointer_cast<LunMarProcessModule>(
      aps::RegistersManager::createObj<boost::shared_ptr<libkestrel::Module>>(
          aps::RegistersKey::MODULE, R"({"LunMarProcessModule": )" + settings + "}"));
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(LunMarProcessModuleBinding, BuiltInSolversAConfiguredOneAndASplitSolverMadeAtEveryBinding) {
  const auto module = lunmarModule("{}");
  ASSERT_TRUE(module);
  for (const auto& solver : {module->getSolver(), module->getSplitSolver(), module->getReverseAdjustSolver()}) {
    EXPECT_TRUE(boost::dynamic_pointer_cast<algorithm::ApsSolver4Rule>(solver));
  }
  EXPECT_NE(module->getSolver(), module->getSplitSolver());

  const auto configured = lunmarModule(R"({"solver": {"reverseModule": {}}, "reverseAdjustSolver": null})");
  EXPECT_TRUE(boost::dynamic_pointer_cast<algorithm::ReverseModule>(configured->getSolver()));
  EXPECT_TRUE(boost::dynamic_pointer_cast<algorithm::ApsSolver4Rule>(configured->getReverseAdjustSolver()));

  // Bound again without the keys: the solvers stay, the split solver is new.
  const auto solver = configured->getSolver();
  const auto reverse = configured->getReverseAdjustSolver();
  const auto split = configured->getSplitSolver();
  const TagsFirstRegistered tagsFirst;
  testsupport::decodeInto(testsupport::parseJson("{}"), *configured);
  EXPECT_EQ(solver, configured->getSolver());
  EXPECT_EQ(reverse, configured->getReverseAdjustSolver());
  EXPECT_NE(split, configured->getSplitSolver());
}

TEST(LunMarProcessModuleBinding, AContextWithoutASchedulingParameterIsRefusedBeforeTheCountersGo) {
  aps::ApsContext context;
  context.schedulingParameter.reset();
  kernel::CounterManager::instance().addCounter(boost::make_shared<algorithm::InventoryBoundaries>());
  const testsupport::Thrown thrown = testsupport::thrownBy([&] { lunmarModule("{}")->processSpec(&context); });
  EXPECT_EQ(
      "module LunMarProcessModule: the chain lacks \"confLoader\" before this module: the context has no scheduling "
      "parameter (\"sortStrategyForOperation\") to plan with",
      thrown.what);
  EXPECT_EQ(1u, kernel::CounterManager::instance().getCounters().size());
  kernel::CounterManager::instance().resetCounters({}, &context);
}

// A small glass line: C1 (cut, R1) feeds coating F1 (R2), which with
// coating F2 (R2) feeds the insulating I1 (R3); P1 (R1) is paired work of
// its own.
class GlassLine : public SolverPlant {
 protected:
  void SetUp() override {
    SolverPlant::SetUp();
    for (const char* id : {"R1", "R2", "R3"}) resource(id, {{at(8), at(18)}});
    const std::string film = R"("specs": [{"strSpec": {"name": "膜系", "value": "low-e"}}])";
    load(context,
         {op("C1", on({"R1"}) + R"(, "nextOperationId": "F1")"),
          op("F1", on({"R2"}) + R"(, "prevOperationId": "C1", "nextOperationId": "I1", )" + film),
          op("F2", on({"R2"}) + R"(, "nextOperationId": "I1", )" + film),
          op("I1", on({"R3"}) + R"(, "prevOperationId": "F1", "tags": ["中空"])"),
          op("P1", on({"R1"}) + R"(, "tags": ["已配对"])")},
         {"C1", "F1", "F2", "I1", "P1"});
    context.schedulingParameter =
        module<algorithm::ApsSolver4Rule>("solver4Rule", std::string(R"({"schedulingParameter": )") +
                                                             kSolverParameter + "}")
            ->getSchedulingParameter();
    context.dumpDir = "run";
  }
  void TearDown() override {
    kernel::CounterManager::instance().resetCounters({}, &context);
    SolverPlant::TearDown();
  }
  aps::ApsContext context;
};

// Nothing is placed by the recorders, so no coating operation is fully
// placed: the follower group is the paired work alone, the predecessor
// group is what precedes coating, and the last pass gets the whole backlog.
// Every run sees each operation once.
TEST_F(GlassLine, PassesRunInOrderEachOnItsGroup) {
  std::vector<std::string> runs;
  const auto module = lunmarModule("{}");
  module->setSolver(boost::make_shared<Recorder>(runs, "solver "));
  module->setSplitSolver(boost::make_shared<Recorder>(runs, "split "));
  const TagsFirstRegistered tagsFirst;
  module->processSpec(&context);
  EXPECT_EQ(joined({"solver run/dumo/: F1 F2",
                    "split run/afterDumo//infinity/: P1",
                    "split run/afterDumo//lastStart/: P1",
                    "split run/beforeDumo//infinity/: C1",
                    "split run/beforeDumo//lastStart/: C1",
                    "solver run/autoAdjust/dumo/: F1 F2",
                    "split run/autoAdjust/afterDumo/:",
                    "solver run/autoAdjust/dumo/: F1 F2",
                    "split run/autoAdjust/afterDumo/:",
                    "split run/left/: C1 F1 F2 I1 P1"}),
            joined(runs));
  EXPECT_EQ("", context.schedulingParameter->sortStrategyForOperation->groupTag);
  for (const char* id : {"C1", "F1", "F2", "I1", "P1"}) {
    EXPECT_EQ(aps::Operation::StatusEnum::complete, find(context, id)->getStatus()) << id;
  }
  EXPECT_EQ(boost::posix_time::time_from_string("9999-01-01 01:01:01"), find(context, "C1")->getLatestEnd());
}

// Two placed coating operations feed I1: the follower list reaches it
// twice, the solver runs get it once. Its placed predecessors count as
// placed ("feedback") meanwhile.
TEST_F(GlassLine, AFollowerReachedTwiceIsPlacedOnceAndItsPlacedPredecessorsCountAsPlaced) {
  std::vector<std::string> runs;
  const auto module = lunmarModule("{}");
  module->setSplitSolver(boost::make_shared<Recorder>(runs));
  const TagsFirstRegistered tagsFirst;
  const lunmar::OperationMap byId = module->toMap(context.backlogOperations);
  const lunmar::OperationList coating{byId.at("F1"), byId.at("F2")};
  const std::vector<aps::Operation*> reached = module->processOperationsAfterDumo(coating, byId, &context);
  ASSERT_EQ(2u, reached.size());
  EXPECT_EQ("I1 P1", reached[0]->getId() + " " + reached[1]->getId());
  EXPECT_EQ(joined({"run/afterDumo//infinity/: I1 P1", "run/afterDumo//lastStart/: I1 P1"}), joined(runs));
  EXPECT_EQ(aps::Operation::StatusEnum::feedback, byId.at("F1")->getStatus());
  EXPECT_EQ(aps::Operation::StatusEnum::complete, byId.at("I1")->getStatus());
}

// However the two phases end, the resources' infinity flags, the transport
// table and the operations' own assign strategies are as they were.
TEST_F(GlassLine, TheInfinitePhaseGivesEverythingBackOnEveryExit) {
  aps::TransportationDuration row;
  row.prevResourceId = "R1";
  row.nextResourceId = "R2";
  row.dur = boost::posix_time::hours(1);
  const std::vector<aps::TransportationDuration*> table = aps::TransportationDurMgr::instance().getTransportations();
  const struct {
    const char* scene;
    bool failingSolver;
    bool standIn;
    const char* thrown;
  } rows[] = {
      {"the first solver run throws", true, true, "solver broke"},
      {"\"compareByTags\" is not registered", false, false, "compareByTags miss register"},
      {"both runs go through", false, true, ""},
  };
  for (const auto& row4 : rows) {
    SCOPED_TRACE(row4.scene);
    aps::TransportationDurMgr::instance().updateTransportations({&row});
    context.resources[1]->setIsInfinity(true);
    aps::Operation& insulating = *find(context, "I1");
    insulating.addTag("feedback");
    const auto own = boost::make_shared<algorithm::OperationAssignStrategy4FreeTime>(
        boost::make_shared<aps::DirectionEnum::Type>(aps::DirectionEnum::Reverse));
    insulating.setAssignStrategy(own);
    const auto module = lunmarModule("{}");
    if (row4.failingSolver) module->setSplitSolver(boost::make_shared<Failing>());
    std::unique_ptr<TagsFirstRegistered> tagsFirst(row4.standIn ? new TagsFirstRegistered : nullptr);
    testing::internal::CaptureStdout();
    const testsupport::Thrown thrown = testsupport::thrownBy([&] {
      module->infinityProcess({insulating.shared_from_this()}, &context, aps::DirectionEnum::Reverse, "/beforeDumo/");
    });
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, thrown.what.find(row4.thrown)) << thrown.what;
    if (!row4.standIn) {
      EXPECT_NE(std::string::npos, out.find("\nERROR can not find class 'compareByTags'\n")) << out;
    }
    EXPECT_EQ((std::vector<bool>{false, true, false}),
              (std::vector<bool>{context.resources[0]->isInfinity(), context.resources[1]->isInfinity(),
                                 context.resources[2]->isInfinity()}));
    EXPECT_EQ(std::vector<aps::TransportationDuration*>{&row},
              aps::TransportationDurMgr::instance().getTransportations());
    EXPECT_EQ(own, insulating.getAssignStrategy());
    context.resources[1]->setIsInfinity(false);
    aps::TransportationDurMgr::instance().updateTransportations(table);
  }
}

// The whole solve on the line: everything placed, the plan checked, no
// counters left, and no group tag outside the inventory mode.
TEST_F(GlassLine, TheWholeSolvePlacesTheLine) {
  const TagsFirstRegistered tagsFirst;
  testing::internal::CaptureStdout();
  lunmarModule("{}")->processSpec(&context);
  testing::internal::GetCapturedStdout();
  for (const char* id : {"C1", "F1", "F2", "I1", "P1"}) EXPECT_NE("-", placement(*find(context, id))) << id;
  EXPECT_EQ(std::vector<std::string>(), checkPlan(context));
  EXPECT_TRUE(kernel::CounterManager::instance().getCounters().empty());
}

// Kept on purpose: with an "inventoryBoundaries" counter the module leaves
// the selection's group tag "镀膜前工序" and no counters, and a later step
// of the chain finds both.
class ChainProbe : public LunMarProcessModule::Solver {
 public:
  void processSpec(aps::ApsContext* context) override {
    groupTag = context->schedulingParameter->sortStrategyForOperation->groupTag;
    counters = kernel::CounterManager::instance().getCounters().size();
  }
  std::string groupTag;
  std::size_t counters = 99;
};

TEST_F(GlassLine, InTheInventoryModeLaterChainStepsFindTheGroupTagAndNoCounters) {
  kernel::CounterManager::instance().addCounter(boost::make_shared<algorithm::InventoryBoundaries>());
  const TagsFirstRegistered tagsFirst;
  libkestrel::ChainedModule chain;
  chain.addModule(lunmarModule("{}"));
  const auto probe = boost::make_shared<ChainProbe>();
  chain.addModule(probe);
  testing::internal::CaptureStdout();
  chain.process(&context);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ("镀膜前工序", probe->groupTag);
  EXPECT_EQ(0u, probe->counters);
  for (const char* id : {"C1", "F1", "F2", "I1", "P1"}) EXPECT_NE("-", placement(*find(context, id))) << id;
  EXPECT_EQ(std::vector<std::string>(), checkPlan(context));
  EXPECT_FALSE(find(context, "F1")->getAssignStrategy()) << "the coating's own strategy is gone again";
}

// A strategy that notes the direction it was last initialised with.
class DirectionNoted : public algorithm::OperationAssignStrategy4FreeTime {
 public:
  void init(boost::shared_ptr<aps::DirectionEnum::Type> direction) override {
    noted = direction;
    algorithm::OperationAssignStrategy4FreeTime::init(direction);
  }
  boost::shared_ptr<aps::DirectionEnum::Type> noted;
};

// The line is placed forwards in a "Reverse" run, and the context's
// direction value and strategies are given back, each strategy initialised
// with that value again, also when a pass fails.
TEST_F(GlassLine, AReverseRunIsPlacedForwardsAndTheContextGetsItsDirectionBackOnEveryExit) {
  const struct {
    const char* scene;
    bool failingSolver;
  } rows[] = {{"the whole solve", false}, {"the coating pass throws", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.scene);
    aps::SchedulingParameter& parameter = *context.schedulingParameter;
    const auto placing = boost::make_shared<DirectionNoted>();
    parameter.assignStrategyForOperation = placing;
    parameter.setDirection(aps::DirectionEnum::Reverse);
    const auto direction = parameter.scheduleDirection;
    const auto order = parameter.sortStrategyForOperation;
    const auto ranking = parameter.sortStrategyForResource;
    const auto module = lunmarModule("{}");
    if (row.failingSolver) module->setSolver(boost::make_shared<Failing>());
    const TagsFirstRegistered tagsFirst;
    testing::internal::CaptureStdout();
    const testsupport::Thrown thrown = testsupport::thrownBy([&] { module->processSpec(&context); });
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(row.failingSolver ? "solver broke" : "", thrown.what);
    EXPECT_EQ(direction, parameter.scheduleDirection);
    EXPECT_EQ(aps::DirectionEnum::Reverse, *parameter.scheduleDirection);
    EXPECT_EQ(order, parameter.sortStrategyForOperation);
    EXPECT_EQ(ranking, parameter.sortStrategyForResource);
    EXPECT_EQ(placing, parameter.assignStrategyForOperation);
    EXPECT_EQ(direction, order->direction) << "the selection reads the context's direction";
    EXPECT_EQ(direction, placing->noted) << "the placement reads the context's direction";
    if (row.failingSolver) continue;
    for (const char* id : {"C1", "F1", "F2", "I1", "P1"}) EXPECT_NE("-", placement(*find(context, id))) << id;
    EXPECT_EQ(std::vector<std::string>(), checkPlan(context));
  }
}

// A glass line read by the chain's own loaders with frozen work on it: CUT
// (20 units, 12 minutes each) feeds the coating COAT, which feeds the
// insulating INS; PAIR is paired insulating work of its own (20 units, 6
// minutes each). Ten units of CUT are frozen on the saw at 08:00-10:00 on
// the 5th (CUT_1), ten of PAIR on the insulating line at 08:00-09:00
// (PAIR_1); OTHER (two hours on the saw) would take the saw's first free
// hours. Each line is open 08:00-18:00 on the 5th and the 6th of January
// 2026.
class FrozenGlassLine : public FrozenPiecePlant {
 protected:
  void SetUp() override {
    FrozenPiecePlant::SetUp();
    const auto record = [](const std::string& id, const std::string& resource, const std::string& duration,
                           const std::string& extra) {
      return R"({"operationId": ")" + id + R"(", "operationCode": ")" + id +
             R"(", "workOrderId": "W1", "planUnitId": "U1", "operationOnResource": [{"resourceId": ")" + resource +
             R"(", "processDuration": )" + duration + "}], " + extra + "}";
    };
    const std::string perUnit12 = R"({"taskDurationEffective": {"dur": "00:12:00", "quantity": 1}})";
    const std::string perUnit6 = R"({"taskDurationEffective": {"dur": "00:06:00", "quantity": 1}})";
    writeFile("input/operation.json",
              "[" + record("CUT", "SAW", perUnit12, R"("quantity": 20, "nextOperationId": "COAT")") + "," +
                  record("CUT_1", "SAW", perUnit12, R"("quantity": 10, "parentId": "CUT")") + "," +
                  record("COAT", "COATER", R"({"fixedDur": "01:00:00"})",
                         R"("quantity": 20, "prevOperationId": "CUT", "nextOperationId": "INS", "tags": ["镀膜"],
                            "specs": [{"strSpec": {"name": "膜系", "value": "low-e"}}])") +
                  "," + record("INS", "INSULATOR", R"({"fixedDur": "01:00:00"})",
                               R"("quantity": 20, "prevOperationId": "COAT", "tags": ["中空"])") +
                  "," + record("PAIR", "INSULATOR", perUnit6, R"("quantity": 20, "tags": ["中空", "已配对"])") + "," +
                  record("PAIR_1", "INSULATOR", perUnit6, R"("quantity": 10, "parentId": "PAIR", "tags": ["中空"])") +
                  "," + record("OTHER", "SAW", R"({"fixedDur": "02:00:00"})", R"("quantity": 1)") + "]");
    writeFile("input/operationsNeedSchedule.json", R"(["CUT", "COAT", "INS", "PAIR", "OTHER"])");
    const auto line = [](const std::string& id, const std::string& fixed) {
      return R"({"resourceId": ")" + id + R"(", "resourceCode": ")" + id +
             R"(", "subTaskTypes": ["processSchedule"], "fixedSchedules": [)" + fixed +
             R"(], "availableTimes": [{"timeBegin": "2026-01-05 08:00:00", "timeEnd": "2026-01-05 18:00:00"},
                                     {"timeBegin": "2026-01-06 08:00:00", "timeEnd": "2026-01-06 18:00:00"}]})";
    };
    const auto frozen = [](const std::string& id, const std::string& begin, const std::string& end) {
      return R"({"processSchedule": {"operationId": ")" + id + R"(", "occupyTime": [{"timeBegin": ")" + begin +
             R"(", "timeEnd": ")" + end + R"("}]}})";
    };
    writeFile("input/resource.json",
              R"({"singleResources": [)" + line("SAW", frozen("CUT_1", "2026-01-05 08:00:00", "2026-01-05 10:00:00")) +
                  "," + line("COATER", "") + "," +
                  line("INSULATOR", frozen("PAIR_1", "2026-01-05 08:00:00", "2026-01-05 09:00:00")) + "]}");
  }
  void TearDown() override {
    aps::ApsContext scratch;
    kernel::CounterManager::instance().resetCounters({}, &scratch);
    FrozenPiecePlant::TearDown();
  }

  static void load(aps::ApsContext& context, const std::string& direction) {
    runModules(context, {R"({"confLoader": {"scheduleDirection": ")" + direction +
                             R"(", "operationAssignStrategy": "EarliestAvailable",
            "resourceSelectionStrategy": [{"earliestAvailable": {}}], "beginTime": "2026-01-05 00:00:00",
            "endTime": "2026-01-10 00:00:00", "inputFolder": "./input", "outputFolder": "./output"}})",
                         R"({"dataLoader": {"inputFolder": "./input"}})"});
  }

  static aps::Operation* find(const aps::ApsContext& context, const std::string& id) {
    for (aps::Operation* operation : context.getAllOperations()) {
      if (operation->getId() == id) return operation;
    }
    ADD_FAILURE() << "no operation " << id;
    return nullptr;
  }

  // "resource begin-end quantity" of a placed piece; "-" when unplaced.
  static std::string frozenPiece(const aps::ApsContext& context, const std::string& id) {
    const aps::Operation* piece = find(context, id);
    if (!piece || !piece->getSchedule() || piece->getSchedule()->getAssignedResources().empty()) return "-";
    const aps::OperationSchedule& schedule = *piece->getSchedule();
    return (*schedule.getAssignedResources().begin())->resourceId + " " +
           boost::posix_time::to_simple_string(schedule.beginTime()) + "-" +
           boost::posix_time::to_simple_string(schedule.endTime().time_of_day()) + " " +
           std::to_string(static_cast<int>(piece->getQuantity()));
  }
};

// The frozen pieces stay on their slots, with the placements the input gave
// them and their quantities, in every pass that takes work down: the solve in both directions, the inventory
// mode, and the two offered passes after it. Only what the operations have
// left is planned, around them, and nothing is cancelled.
TEST_F(FrozenGlassLine, FrozenPiecesKeepTheirSlotsAndQuantitiesThroughEveryPass) {
  const struct {
    const char* scene;
    const char* direction;
    bool inventoryMode;
    const char* after;
  } rows[] = {
      {"the solve", "Positive", false, ""},
      {"the solve in a Reverse run", "Reverse", false, ""},
      {"the solve in the inventory mode", "Positive", true, ""},
      {"the continue pass after the solve", "Positive", false, "continue"},
      {"the backward adjustment of INS after the solve", "Positive", false, "backward"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.scene);
    aps::ApsContext context;
    load(context, row.direction);
    const aps::OperationSchedule* const cutPlacement = find(context, "CUT_1")->getSchedule().get();
    const aps::OperationSchedule* const pairPlacement = find(context, "PAIR_1")->getSchedule().get();
    if (row.inventoryMode) {
      kernel::CounterManager::instance().addCounter(boost::make_shared<algorithm::InventoryBoundaries>());
    }
    const auto module = lunmarModule("{}");
    const TagsFirstRegistered tagsFirst;
    testing::internal::CaptureStdout();
    module->processSpec(&context);
    if (std::string(row.after) == "continue") module->processContinue(&context);
    if (std::string(row.after) == "backward") {
      const lunmar::OperationMap byId = module->toMap(context.backlogOperations);
      module->reverseAdjustOperationsWithPrev({byId.at("INS")}, byId, &context);
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ("SAW 2026-Jan-05 08:00:00-10:00:00 10", frozenPiece(context, "CUT_1"));
    EXPECT_EQ("INSULATOR 2026-Jan-05 08:00:00-09:00:00 10", frozenPiece(context, "PAIR_1"));
    EXPECT_EQ(cutPlacement, find(context, "CUT_1")->getSchedule().get()) << "the input's placement, never placed again";
    EXPECT_EQ(pairPlacement, find(context, "PAIR_1")->getSchedule().get()) << "the input's placement, never placed again";
    for (const char* id : {"CUT", "COAT", "INS", "PAIR", "OTHER"}) {
      EXPECT_TRUE(find(context, id)->getCancelledOperations().empty()) << id;
      EXPECT_GE(0.0, find(context, id)->getLeftQuantity()) << id;
    }
    EXPECT_EQ(std::vector<std::string>(), checkPlan(context));
  }
}

TEST(LunMarContinuePass, SiblingsFollowTheFirstOfTheirIdInOneRunEach) {
  const struct {
    std::vector<std::string> ids;
    const char* placed;
  } rows[] = {
      {{"A#1", "B#1", "A#2", "B#2"}, "A#1 A#2 B#1 B#2"},
      {{"A#1", "B", "A#2", "A#3"}, "A#1 A#2 A#3 B"},
      {{"B", "A#1", "B#2", "B"}, "B B#2 B A#1"},
  };
  for (const auto& row : rows) {
    std::vector<boost::shared_ptr<aps::Operation>> held;
    std::vector<aps::Operation*> operations;
    for (const std::string& id : row.ids) {
      held.push_back(fakes::HandSplitOperation::make(id, 1));
      operations.push_back(held.back().get());
    }
    aps::ApsContext context;
    context.schedulingParameter = boost::make_shared<aps::SchedulingParameter>();
    std::vector<std::string> runs;
    const auto module = lunmarModule("{}");
    module->setSolver(boost::make_shared<Recorder>(runs));
    module->reAssignOperations(&context, operations);
    std::string placed;
    for (const std::string& run : runs) placed += (placed.empty() ? "" : " ") + run.substr(run.find(": ") + 2);
    EXPECT_EQ(row.placed, placed);
  }
}

// P (R1) feeds T (R2); Q (R2, five hours) stands on R2 too. The backward
// adjustment of T takes T and its pending predecessor P off and places them
// again as late as R2's last placement allows.
class BackwardAdjustment : public SolverPlant {
 protected:
  void SetUp() override {
    SolverPlant::SetUp();
    for (const char* id : {"R1", "R2"}) resource(id, {{at(8), at(18)}});
    load(context,
         {op("P", on({"R1"}) + R"(, "nextOperationId": "T")"), op("T", on({"R2"}) + R"(, "prevOperationId": "P")"),
          op("Q", on({"R2"}, "05:00:00"))},
         {"P", "T", "Q"});
    module("solver4Rule", std::string(R"({"schedulingParameter": )") + kSolverParameter + "}")->processImp(&context);
    for (const auto& operation : context.backlogOperations) operation->setStatus(aps::Operation::StatusEnum::complete);
  }
  aps::Operation* piece(const std::string& id) { return find(context, id)->getSplittedOperations().front().get(); }
  aps::ApsContext context;
};

TEST_F(BackwardAdjustment, LogsEachPiecesLatestEndAndMovesTheGroupLate) {
  const boost::posix_time::ptime lastOnR2 =
      context.resources[1]->getCurentSolution()->getAllSchedules().back()->getOperationSchedule()->endTime();
  const auto module = lunmarModule("{}");
  const lunmar::OperationMap byId = module->toMap(context.backlogOperations);
  const std::string t = piece("T")->getId();
  const std::string p = piece("P")->getId();
  testsupport::LogCapture log;
  testing::internal::CaptureStdout();
  module->reverseAdjustOperationsWithPrev({byId.at("T"), byId.at("T")}, byId, &context);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(log.contains(log4cplus::INFO_LOG_LEVEL, "tttt:" + t + "," + libkestrel::time2str(lastOnR2) + "\n" + p +
                                                         ",9999-12-31 23:59:59\n"))
      << log.text();
  EXPECT_EQ(1u, piece("T")->getAllCandidateResources().size());
  EXPECT_EQ(lastOnR2, piece("T")->getLatestEnd()) << "the repeat counts once";
  EXPECT_EQ(boost::posix_time::time_from_string("9999-12-31 23:59:59"), piece("P")->getLatestEnd())
      << "R1 is no plan of T's candidates";
  ASSERT_TRUE(piece("T")->getSchedule()) << "placed again";
  EXPECT_GE(lastOnR2, piece("T")->getSchedule()->endTime());
  EXPECT_EQ(std::vector<std::string>(), checkPlan(context));
}

}  // namespace
}  // namespace algorithm_test
