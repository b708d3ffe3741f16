#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/filesystem.hpp>
#include <boost/shared_ptr.hpp>

#include "PlanChecker.h"
#include "algorithm/module/ApsResultDumper.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/manager/CalculatorMgr.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/utility/JsonValueBuilder.h"
#include "libkestrel/module/Module.h"
#include "testsupport/TempDirTest.h"

namespace algorithm_test {

// A plant read by the chain's own modules, for steps that take pieces off
// and place them again: PRESS (open 08:00-16:00 on 5 and 6 January 2026)
// holds the frozen piece T_1 (08:00-10:00 on the 5th) of the backlog
// operation T; G takes three hours; F needs more than the whole calendar.
// The calculators the configuration installs are given back afterwards.
class FrozenPiecePlant : public testsupport::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    savedProperty_ = aps::CalculatorMgr::instance().propertyCalculator;
    savedSwitching_ = aps::CalculatorMgr::instance().switchingTimeCalculator;
    boost::filesystem::create_directories("input");
    writeFile("input/product.json", R"([{"productId": "P1", "type": "FinishedProduct"}])");
    writeFile("input/workorder.json", R"([{"id": "W1", "productId": "P1", "planUnits": [{"planUnitId": "U1"}]}])");
    const std::string record = R"("workOrderId": "W1", "planUnitId": "U1", "quantity": 10, "operationOnResource":
        [{"resourceId": "PRESS", "processDuration": {"fixedDur": ")";
    writeFile("input/operation.json",
              "[{\"operationId\": \"T\", \"operationCode\": \"T\", " + record + R"(02:00:00"}}]},
                {"operationId": "T_1", "operationCode": "T", "parentId": "T", )" + record + R"(02:00:00"}}]},
                {"operationId": "F", "operationCode": "F", )" + record + R"(60:00:00"}}]},
                {"operationId": "G", "operationCode": "G", )" + record + R"(03:00:00"}}]}])");
    writeFile("input/operationsNeedSchedule.json", R"(["T", "F", "G"])");
    writeFile("input/resource.json", R"({"singleResources": [{"resourceId": "PRESS", "resourceCode": "PRESS",
        "subTaskTypes": ["processSchedule"],
        "fixedSchedules": [{"processSchedule": {"operationId": "T_1",
            "occupyTime": [{"timeBegin": "2026-01-05 08:00:00", "timeEnd": "2026-01-05 10:00:00"}]}}],
        "availableTimes": [{"timeBegin": "2026-01-05 08:00:00", "timeEnd": "2026-01-05 16:00:00"},
                           {"timeBegin": "2026-01-06 08:00:00", "timeEnd": "2026-01-06 16:00:00"}]}]})");
  }
  void TearDown() override {
    aps::CalculatorMgr::instance().propertyCalculator = savedProperty_;
    aps::CalculatorMgr::instance().switchingTimeCalculator = savedSwitching_;
    TempDirTest::TearDown();
  }

  // Reads and plans the plant, then runs the given modules (each
  // `{"name": {...}}`) in order.
  static void run(aps::ApsContext& context, const std::vector<std::string>& after) {
    std::vector<std::string> chain = {
        R"({"confLoader": {"scheduleDirection": "Positive", "operationAssignStrategy": "EarliestAvailable",
            "resourceSelectionStrategy": [{"earliestAvailable": {}}], "beginTime": "2026-01-05 00:00:00",
            "endTime": "2026-01-10 00:00:00", "inputFolder": "./input", "outputFolder": "./output"}})",
        R"({"dataLoader": {"inputFolder": "./input"}})", R"({"solver4Rule": {}})"};
    chain.insert(chain.end(), after.begin(), after.end());
    runModules(context, chain);
  }

  // Runs the modules on the context as it is; the console is kept quiet.
  static void runModules(aps::ApsContext& context, const std::vector<std::string>& modules) {
    testing::internal::CaptureStdout();
    try {
      for (const std::string& settings : modules) {
        aps::RegistersManager::createObj<boost::shared_ptr<libkestrel::Module>>(aps::RegistersKey::MODULE, settings)
            ->process(&context);
      }
    } catch (...) {
      testing::internal::GetCapturedStdout();
      throw;
    }
    testing::internal::GetCapturedStdout();
  }

  // "id begin" of every placed piece, in operation order.
  static std::vector<std::string> placedPieces(const aps::ApsContext& context) {
    std::vector<std::string> pieces;
    for (const aps::Operation* operation : context.getAllOperations()) {
      if (operation->getType() != aps::Operation::SUB_OPERATION || !operation->getSchedule()) continue;
      if (operation->getSchedule()->getAssignedResources().empty()) continue;
      pieces.push_back(operation->getId() + " " +
                       boost::posix_time::to_simple_string(operation->getSchedule()->beginTime()));
    }
    return pieces;
  }

  // The whole-plan check of the plan as the result file would hold it, its
  // cancelled pieces with it.
  static std::vector<std::string> checkPlan(const aps::ApsContext& context) {
    aps::JsonValueBuilder result;
    result.beginObject();
    Json::Value cancelled(Json::arrayValue);
    for (const aps::Operation* operation : context.getAllOperations()) {
      for (const boost::shared_ptr<aps::Operation>& piece : operation->getCancelledOperations()) {
        cancelled.append(piece->getId());
      }
    }
    result.key("cancelledOperations");
    result.value(cancelled);
    result.key("operations");
    algorithm::ApsResultDumper::writeOperations(context, result);
    result.endObject();
    return plancheck::checkPlan(result.take(), plancheck::readPlanInput("input"));
  }

 private:
  boost::shared_ptr<aps::PropertyCalculator> savedProperty_;
  boost::shared_ptr<aps::ISwitchingTimeCalculator> savedSwitching_;
};

}  // namespace algorithm_test
