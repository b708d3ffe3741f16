#pragma once

#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "adjust/AdjustPlant.h"
#include "algorithm/module/ApsSolver4Rule.h"
#include "algorithm/module/Feedback.h"
#include "algorithm/module/FeedbackModule.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/Operation.h"
#include "testsupport/Times.h"

namespace algorithm_test {

// A finished plan for the shop floor to report on: M1 holds A_0 08:00,
// B_0 09:00 and C_0 10:00 (each may also run on M2), M2 holds X_0 08:00
// (M2 only), M3 stands empty; B precedes C on their routing. The plan
// begins at 09:00 on the first day, so A_0 and X_0 lie before it.
class FeedbackPlant : public AdjustPlant {
 protected:
  void SetUp() override {
    AdjustPlant::SetUp();
    for (const char* id : {"M1", "M2", "M3"}) resource(id, twoDays());
    recordExtras["B"] = R"("nextOperationId": "C")";
    recordExtras["C"] = R"("prevOperationId": "B", "connType": "ES")";
  }

  void planAll(aps::ApsContext& plant) {
    plan(plant, {{"A", {"M1", "M2"}}, {"B", {"M1", "M2"}}, {"C", {"M1", "M2"}}, {"X", {"M2"}}});
    plant.schedulingParameter->beginTime = testsupport::onDay(1, 9);
  }

  // Q alone: 100 units of 36 seconds each on M1 or M2, planned on M1 from
  // 08:00 to 09:00.
  void planQuantity(aps::ApsContext& plant) {
    load(plant,
         {R"({"operationId": "Q", "operationCode": "Q", "workOrderId": "W1", "planUnitId": "U1", "quantity": 100, )" +
          on({"M1", "M2"}, "00:00:36") + "}"},
         {"Q"});
    const auto solver = module<algorithm::ApsSolver4Rule>("solver4Rule", std::string(R"({"schedulingParameter": )") +
                                                                             kSolverParameter + "}");
    testing::internal::CaptureStdout();
    solver->processSpec(&plant);
    testing::internal::GetCapturedStdout();
  }

  void writeReports(const std::string& text) const { writeFile("input/feedback.json", text); }

  // Runs a module bound from `settings` as a chain runs it.
  static void runModule(aps::ApsContext& plant, const std::string& settings = "{}") {
    const auto module = SolverPlant::module<algorithm::FeedbackModule>("feedbackModule", settings);
    testing::internal::CaptureStdout();
    try {
      module->process(&plant);
    } catch (...) {
      testing::internal::GetCapturedStdout();
      throw;
    }
    testing::internal::GetCapturedStdout();
  }

  // "resource ids" of an operation's candidate list.
  static std::string candidatesOf(aps::Operation& operation) {
    std::string text;
    for (const auto& candidate : operation.getCandidateResource()) {
      text += (text.empty() ? "" : " ") + candidate->resource()->resourceId;
    }
    return text;
  }

  aps::ApsContext context;
};

}  // namespace algorithm_test
