// A rejected trial of the local search leaves the plan as it found it, to
// the byte, on plants where taking the moved work back cannot be done by
// placing it again: a "Dynamic" resource whose changeovers follow their
// neighbours, a frozen piece whose derived setup a trial moves, tools of an
// alternative group that book setups and cleanups too, plans made forwards
// and backwards. Every trial that places its work in time is refused by a
// validator that also records whether the trial changed the plan, so the
// table proves its trials moved something.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "algorithm/localOptimizer/MainResourcesLimit.h"
#include "algorithm/localOptimizer/optimizer/OptimizerForDueDate.h"
#include "algorithm/localOptimizer/optimizer/OptimizerForHasGapWithPrevOperation.h"
#include "algorithm/localOptimizer/optimizer/OptimizerForSwitchTask.h"
#include "algorithm/localOptimizer/optimizer/OptimizerForWaitingMaterial.h"
#include "algorithm/localOptimizer/validator/AdjustValidator.h"
#include "algorithm/module/ApsResultDumper.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/manager/CalculatorMgr.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Solution.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "kernel/utility/JsonValueBuilder.h"
#include "FrozenPiecePlant.h"
#include "optimizer/OptimizerPlant.h"
#include "optimizer/RecordedTrials.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/LogCapture.h"

namespace algorithm_test {
namespace {

// The written plan: every operation as the result file holds it, and each
// resource's timeline with its free time.
std::string writtenPlan(const aps::ApsContext& context) {
  aps::JsonValueBuilder result;
  result.beginObject();
  result.key("operations");
  algorithm::ApsResultDumper::writeOperations(context, result);
  result.endObject();
  std::string text = result.take().toStyledString();
  for (const boost::shared_ptr<aps::Resource>& resource : context.resources) {
    text += resource->getCurentSolution()->dumpSummaryInfo(true);
  }
  return text;
}

// The ERROR lines and the trials (their INFO lines) a capture holds.
std::vector<std::string> errors(const testsupport::LogCapture& log) {
  std::vector<std::string> lines;
  for (const auto& record : log.records()) {
    if (record.level == log4cplus::ERROR_LOG_LEVEL) lines.push_back(record.message);
  }
  return lines;
}
int trialsIn(const testsupport::LogCapture& log) {
  int count = 0;
  for (const auto& record : log.records()) count += record.message.rfind("当前调整任务:", 0) == 0;
  return count;
}

// Refuses every trial and counts those whose plan differed from the one
// before the trial.
class RefusingValidator : public algorithm::AdjustValidator {
 public:
  bool validate(const Parameter&) const override {
    if (writtenPlan(*context) != before) ++changed;
    ++trials;
    return false;
  }
  const aps::ApsContext* context = nullptr;
  std::string before;
  mutable int trials = 0;
  mutable int changed = 0;
};

template <class Kind>
boost::shared_ptr<algorithm::OptimizerBase> refusing(const boost::shared_ptr<RefusingValidator>& validator) {
  const auto made = boost::make_shared<RecordedOptimizer<Kind>>();
  testsupport::decodeInto(testsupport::parseJson("{}"), *made);
  made->addValidator(validator);
  return made;
}

struct TrialPlantRow {
  const char* scene;
  const char* direction;
  const char* products;    // of W1, W2 and W3, one letter each
  bool frozen;             // 9 of W3-S's 19 units frozen on S1, 11:30-12:00 on the 5th
  bool changeovers;        // S1's group holds a table
  bool tools;              // S1 works with one tool of the group "T" (T1 or T2)
};

// S1 a single "Dynamic" resource taking setups, processes and cleanups
// (9 min a unit), a parallel M1 (5 min a unit), a furnace F1 (1 h 30), open
// 08:00-12:00 and 12:30-16:30 on 5 and 6 January 2026; three orders of
// 13, 10 and 19 units, each through S1, F1 and M1.
class RejectedTrial : public FrozenPiecePlant {
 protected:
  void write(const TrialPlantRow& row) {
    const std::string calendar = R"([{"timeBegin": "2026-01-05 08:00:00", "timeEnd": "2026-01-05 12:00:00"},
        {"timeBegin": "2026-01-05 12:30:00", "timeEnd": "2026-01-05 16:30:00"},
        {"timeBegin": "2026-01-06 08:00:00", "timeEnd": "2026-01-06 12:00:00"},
        {"timeBegin": "2026-01-06 12:30:00", "timeEnd": "2026-01-06 16:30:00"}])";
    const std::string frozen =
        row.frozen ? R"([{"processSchedule": {"operationId": "W3-S-1", "occupyTime":
                         [{"timeBegin": "2026-01-05 11:30:00", "timeEnd": "2026-01-05 12:00:00"}]}}])"
                   : "[]";
    std::string tools;
    if (row.tools) {
      for (const char* id : {"T1", "T2"}) {
        tools += std::string(R"(, {"resourceId": ")") + id + R"(", "resourceCode": ")" + id +
                 R"(", "subTaskTypes": ["setupSchedule", "processSchedule", "cleanupSchedule"],
                     "fixedSchedules": [], "availableTimes": )" + calendar + "}";
      }
    }
    writeFile("input/resource.json", R"({"singleResources": [{"resourceId": "S1", "resourceCode": "S1",
        "groupId": "G1", "dynamicSetupandCleanupDurationLogic": "Dynamic",
        "subTaskTypes": ["setupSchedule", "processSchedule", "cleanupSchedule"],
        "fixedSchedules": )" + frozen + R"(, "availableTimes": )" + calendar + "}" + tools + R"(],
      "multipleResources": [{"resourceId": "M1", "resourceCode": "M1", "maxBatchSize": 2,
        "subTaskTypes": ["processSchedule"], "fixedSchedules": [], "availableTimes": )" + calendar + R"(}],
      "furnaceResources": [{"resourceId": "F1", "resourceCode": "F1", "maxBatchSize": 3,
        "subTaskTypes": ["processSchedule"], "fixedSchedules": [], "availableTimes": )" + calendar + "}]}");

    const std::string onTools = row.tools ? R"(, {"resourceId": "T1", "resourceType": "toolResource", "altToolCode": "T"},
        {"resourceId": "T2", "resourceType": "toolResource", "altToolCode": "T"})"
                                          : "";
    const char* orders[] = {"W1", "W2", "W3"};
    const int quantities[] = {13, 10, 19};
    std::string operations;
    std::string backlog;
    std::string workOrders;
    for (int w = 0; w < 3; ++w) {
      const std::string order = orders[w];
      const std::string quantity = std::to_string(quantities[w]);
      const std::string head = R"("workOrderId": ")" + order + R"(", "planUnitId": ")" + order +
                               R"(-U", "quantity": )" + quantity;
      operations += (operations.empty() ? "" : ",") + std::string(R"({"operationId": ")") + order +
                    R"(-S", "operationCode": "shape", )" + head + R"(, "nextOperationId": ")" + order +
                    R"(-F", "operationOnResource": [{"resourceId": "S1", "resourceType": "mainResource",
                        "processDuration": {"taskDurationEffective": {"dur": "00:09:00", "quantity": 1}}})" +
                    onTools + R"(]},
          {"operationId": ")" + order + R"(-F", "operationCode": "heat", )" + head + R"(, "connType": "ES",
           "nextOperationId": ")" + order + R"(-M", "operationOnResource": [{"resourceId": "F1",
           "processDuration": {"fixedDur": "01:30:00"}}]},
          {"operationId": ")" + order + R"(-M", "operationCode": "finish", )" + head + R"(,
           "operationOnResource": [{"resourceId": "M1",
           "processDuration": {"taskDurationEffective": {"dur": "00:05:00", "quantity": 1}}}]})";
      for (const char* step : {"-S", "-F", "-M"}) backlog += (backlog.empty() ? "\"" : ",\"") + order + step + "\"";
      workOrders += (workOrders.empty() ? "" : ",") + std::string(R"({"id": ")") + order +
                    R"(", "productId": "P)" + std::string(1, row.products[w]) + R"(", "quantity": )" + quantity +
                    R"(, "dueDate": "2026-01-05 16:00:00", "planUnits": [{"planUnitId": ")" + order + R"(-U"}]})";
    }
    if (row.frozen) {
      operations += R"(, {"operationId": "W3-S-1", "parentId": "W3-S", "workOrderId": "W3", "planUnitId": "W3-U",
                          "quantity": 9})";
    }
    writeFile("input/operation.json", "[" + operations + "]");
    writeFile("input/operationsNeedSchedule.json", "[" + backlog + "]");
    writeFile("input/workorder.json", "[" + workOrders + "]");
    writeFile("input/product.json", R"([{"productId": "P1", "type": "FinishedProduct"},
                                        {"productId": "P2", "type": "FinishedProduct"}])");
    writeFile("input/rules.json", "[]");
    std::string switches;
    if (row.changeovers) {
      for (const auto& [from, to] : {std::make_pair("P1", "P2"), std::make_pair("P2", "P1")}) {
        switches += (switches.empty() ? "" : ",") + std::string(R"({"resourceGroupId": "G1", "resourceId": "S1",
            "prev": {"series": "*", "productId": ")") + from + R"(", "dur": "00:15:00"},
            "next": {"series": "*", "productId": ")" + to + R"(", "dur": "00:30:00"}})";
      }
    }
    writeFile("input/switchDurForProduct.json", "[" + switches + "]");
  }

  // Plans the plant and leaves the context as the local search module
  // works on it: forwards, with a neutral operation order.
  void plan(aps::ApsContext& context, const TrialPlantRow& row) {
    write(row);
    runModules(context,
               {std::string(R"({"confLoader": {"scheduleDirection": ")") + row.direction +
                    R"(", "operationAssignStrategy": "EarliestAvailable",
                      "resourceSelectionStrategy": [{"earliestAvailable": {}}], "beginTime": "2026-01-05 00:00:00",
                      "endTime": "2026-01-10 00:00:00", "inputFolder": "./input", "outputFolder": "./output"}})",
                R"({"dataLoader": {"inputFolder": "./input"}})", R"({"ruleLoader": {}})", R"({"solver4Rule": {}})"});
    context.schedulingParameter->sortStrategyForOperation = boost::make_shared<aps::DefaultOperationSelectStrategy>();
    context.schedulingParameter->setDirection(aps::DirectionEnum::Positive);
  }

  static aps::Resource* s1(const aps::ApsContext& context) {
    for (const boost::shared_ptr<aps::Resource>& resource : context.resources) {
      if (resource->resourceId == "S1") return resource.get();
    }
    return nullptr;
  }

  // S1's operations in plan order, each once.
  static std::vector<aps::Operation*> sequence(const aps::ApsContext& context) {
    return s1(context)->getOperations(boost::shared_ptr<std::string>(), true);
  }

  // Whether a piece of its placement is frozen on S1; the search leaves
  // such work where it is.
  static bool frozen(const aps::Operation& operation, const aps::ApsContext& context) {
    for (const aps::WorkSchedule* piece : operation.getSchedule()->getWorkSchedules()) {
      if (s1(context)->holdsFrozen(*piece)) return true;
    }
    return false;
  }
};

const TrialPlantRow kTrialPlants[] = {
    {"a frozen piece whose derived setup a trial moves", "Positive", "121", true, true, false},
    {"the same planned backwards", "Reverse", "121", true, true, false},
    {"changeovers without a frozen piece", "Positive", "121", false, true, false},
    {"a frozen piece without changeovers", "Positive", "121", true, false, false},
    {"tools of one group booked by setups and cleanups", "Positive", "122", true, true, true},
    {"tools planned backwards", "Reverse", "212", true, true, true},
};

TEST_F(RejectedTrial, EveryPlacementBehindEveryNeighbourIsTakenBackToTheByte) {
  int changed = 0;
  for (const TrialPlantRow& row : kTrialPlants) {
    SCOPED_TRACE(row.scene);
    aps::ApsContext context;
    plan(context, row);
    ASSERT_EQ(std::vector<std::string>{}, checkPlan(context));
    const auto validator = boost::make_shared<RefusingValidator>();
    validator->context = &context;
    const boost::shared_ptr<algorithm::OptimizerBase> optimizer =
        refusing<algorithm::OptimizerForHasGapWithPrevOperation>(validator);
    optimizer->init(&context);
    const algorithm::MainResourcesLimit limit(s1(context));
    HoursLateScore mean;
    const std::vector<aps::Operation*> operations = sequence(context);
    ASSERT_GE(operations.size(), 2u);
    testsupport::LogCapture log;
    for (aps::Operation* moved : operations) {
      if (frozen(*moved, context)) continue;
      std::vector<aps::Operation*> neighbours{nullptr};
      for (aps::Operation* other : operations) {
        if (other != moved) neighbours.push_back(other);
      }
      for (aps::Operation* neighbour : neighbours) {
        SCOPED_TRACE(moved->getId() + " after " + (neighbour ? neighbour->getId() : std::string("nothing")));
        validator->before = writtenPlan(context);
        double best = -1.0;
        EXPECT_FALSE(optimizer->adjust(moved->shared_from_this(),
                                       neighbour ? neighbour->shared_from_this() : boost::shared_ptr<aps::Operation>(),
                                       &context, operations, best, &mean));
        EXPECT_EQ(-1.0, best);
        const std::string after = writtenPlan(context);
        EXPECT_TRUE(validator->before == after) << "before:\n" << validator->before << "after:\n" << after;
        if (validator->before != after) return;
      }
    }
    EXPECT_EQ(std::vector<std::string>{}, checkPlan(context));
    EXPECT_EQ(std::vector<std::string>{}, errors(log)) << "no placement was refused";
    changed += validator->changed;
  }
  EXPECT_GT(changed, 0) << "no trial moved anything";
}

TEST_F(RejectedTrial, EachKindsWalksLeaveThePlanAsTheyFoundIt) {
  typedef boost::shared_ptr<algorithm::OptimizerBase> (*Kind)(const boost::shared_ptr<RefusingValidator>&);
  const struct {
    const char* name;
    Kind kind;
  } kinds[] = {
      {"due date", refusing<algorithm::OptimizerForDueDate>},
      {"gap", refusing<algorithm::OptimizerForHasGapWithPrevOperation>},
      {"switch", refusing<algorithm::OptimizerForSwitchTask>},
      {"waiting material", refusing<algorithm::OptimizerForWaitingMaterial>},
  };
  int trials = 0;
  for (const TrialPlantRow& row : kTrialPlants) {
    for (const auto& kind : kinds) {
      SCOPED_TRACE(std::string(row.scene) + ", " + kind.name);
      aps::ApsContext context;
      plan(context, row);
      const auto validator = boost::make_shared<RefusingValidator>();
      validator->context = &context;
      const boost::shared_ptr<algorithm::OptimizerBase> optimizer = kind.kind(validator);
      optimizer->init(&context);
      const algorithm::MainResourcesLimit limit(s1(context));
      HoursLateScore mean;
      // The walks number the sequence's priorities by position, which the
      // plan's text shows: numbered so before, everything must stand.
      const std::vector<aps::Operation*> operations = sequence(context);
      for (std::size_t at = 0; at < operations.size(); ++at) operations[at]->setPriority(static_cast<int>(at));
      const std::string before = writtenPlan(context);
      validator->before = before;
      testsupport::LogCapture log;
      for (aps::Operation* operation : operations) {
        if (frozen(*operation, context)) continue;
        double best = -1.0;
        EXPECT_FALSE(optimizer->optimize(operation, &context, &mean, best)) << operation->getId();
      }
      const std::string after = writtenPlan(context);
      EXPECT_TRUE(before == after) << "before:\n" << before << "after:\n" << after;
      EXPECT_EQ(std::vector<std::string>{}, errors(log));
      trials += trialsIn(log);
      EXPECT_EQ(std::vector<std::string>{}, checkPlan(context));
    }
  }
  EXPECT_GT(trials, 0);
}

}  // namespace
}  // namespace algorithm_test
