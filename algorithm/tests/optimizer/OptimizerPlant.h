#pragma once

#include <limits>
#include <map>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <log4cplus/loglevel.h>

#include "adjust/AdjustPlant.h"
#include "algorithm/localOptimizer/MainResourcesLimit.h"
#include "algorithm/localOptimizer/optimizer/OptimizerBase.h"
#include "kernel/strategy/IEvaluationFunction.h"
#include "objweave/Binder.h"
#include "testsupport/LogCapture.h"

namespace algorithm_test {

// A score that grows as an operation begins earlier: minus its "weights"
// entry (0 when absent) times the whole hours from 08:00 on the first day
// to its begin. The lowest double when it is not placed.
class HoursLateScore : public aps::IEvaluationFunction {
 public:
  double getScore(const aps::Operation* operation, const aps::ApsContext*) const override {
    const boost::shared_ptr<aps::OperationSchedule>& schedule = operation->getSchedule();
    if (!schedule) return std::numeric_limits<double>::lowest();
    const auto weight = weights.find(operation->getId());
    if (weight == weights.end()) return 0.0;
    return -weight->second * static_cast<double>((schedule->beginTime() - testsupport::onDay(1, 8)).hours());
  }
  void setBind(objweave::Binder* binder, bool) override {
    static const std::map<std::string, double> kNone;
    binder->bind("weights", weights, &kNone);
  }

  std::map<std::string, double> weights;
};

// Walks back, then forward when nothing was kept, as the gap optimiser
// does; its own score is an HoursLateScore bound from its settings.
class WalkingOptimizer : public algorithm::OptimizerBase {
 public:
  bool optimize(aps::Operation* operation, aps::ApsContext* context, aps::IEvaluationFunction* evaluation,
                double& best) const override {
    return optimizerPrevThenNext(operation, context, best, evaluation);
  }
  boost::shared_ptr<aps::IEvaluationFunction> genEvaluationFunction() const override {
    return boost::make_shared<HoursLateScore>();
  }
};

// M1 holds A_0 B_0 C_0 D_0 hourly from 08:00 on the first day; every part
// may run on M1 or M2. Trials are counted by their INFO line.
class OptimizerPlant : public AdjustPlant {
 protected:
  void SetUp() override {
    AdjustPlant::SetUp();
    resource("M1", twoDays());
    resource("M2", twoDays());
  }

  void planAll(aps::ApsContext& context) {
    std::vector<PlannedOperation> operations;
    for (const char* id : {"A", "B", "C", "D"}) operations.push_back({id, {"M1", "M2"}});
    plan(context, operations);
  }

  static std::vector<std::string> infos(const testsupport::LogCapture& log) {
    std::vector<std::string> lines;
    for (const auto& record : log.records()) {
      if (record.level == log4cplus::INFO_LOG_LEVEL) lines.push_back(record.message);
    }
    return lines;
  }
  static int trials(const testsupport::LogCapture& log) {
    int count = 0;
    for (const std::string& line : infos(log)) count += line.rfind("当前调整任务:", 0) == 0;
    return count;
  }
};

}  // namespace algorithm_test
