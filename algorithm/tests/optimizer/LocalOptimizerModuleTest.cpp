// "localOptimizer" in a chain: what it gives back to the modules after it,
// however the search ends, and how its settings are bound.
#include <gtest/gtest.h>

#include <stdexcept>

#include <boost/pointer_cast.hpp>

#include "algorithm/localOptimizer/LocalOptimizer.h"
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunction.h"
#include "algorithm/module/LocalOptimizerModule.h"
#include "algorithm/strategy/OperationAssignStrategy4FreeTime.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "kernel/strategy/ResourceCompareStrategy.h"
#include "kernel/strategy/ScheduleComparator.h"
#include "optimizer/OptimizerPlant.h"
#include "testsupport/Binding.h"
#include "testsupport/Json.h"
#include "testsupport/Thrown.h"

namespace algorithm_test {
namespace {

// Moves like the walking optimiser, then fails: the search ends by an
// exception after a trial changed the context's strategies.
class FailingOptimizer : public WalkingOptimizer {
 public:
  // The base's moves take effect on the plan before the throw, and its return value is dropped, so
  // a caller gets the exception with the trials already made.
  bool optimize(aps::Operation* operation, aps::ApsContext* context, aps::IEvaluationFunction* evaluation,
                double& best) const override {
    WalkingOptimizer::optimize(operation, context, evaluation, best);
    throw std::runtime_error("optimiser failed");
  }
};

objweave::ClassRegister& moduleTestOptimizers() {
  static objweave::ClassRegister classes;
  // step() and the tests ask for this register again and again; the empty table marks the first
  // call, so the two classes are registered once for the whole process.
  if (classes.getTable().empty()) {
    classes.regClass<WalkingOptimizer>("walkingOptimizer");
    classes.regClass<FailingOptimizer>("failingOptimizer");
  }
  return classes;
}

class LocalOptimizerStep : public OptimizerPlant {
 protected:
  // HoursLateScore is not in the register, so it cannot be named in the settings. Instead the
  // settings give an empty "evaluationFunctions" list, and the score is added to the bound
  // function afterwards. D_0 is the one operation that scores: one point lost per hour after
  // 08:00.
  static boost::shared_ptr<algorithm::LocalOptimizerModule> step(const std::string& settings) {
    const auto made = boost::make_shared<algorithm::LocalOptimizerModule>();
    testsupport::decodeInto(testsupport::parseJson(settings), *made, false, &moduleTestOptimizers());
    const auto score = boost::make_shared<HoursLateScore>();
    score->weights = {{"D_0", 1}};
    boost::dynamic_pointer_cast<algorithm::EvaluationFunction>(made->getOptimizer()->getEvaluationFunction())
        ->evaluationFunctions.push_back(score);
    return made;
  }
};

TEST_F(LocalOptimizerStep, WindowBacklogAndStrategiesComeBackHoweverTheSearchEnds) {
  // The plan starts as A_0, B_0, C_0, D_0 from 08:00 to 11:00. The walking optimiser brings D_0
  // forward to 08:00, where its penalty is 0. The failing one throws in its first turn, after D_0
  // has moved up one place to 10:00, and that placement is left standing; what has to come back is
  // the context's own state, not the old sequence.
  const struct {
    const char* optimizer;
    const char* onM1;  // what the search kept
  } rows[] = {
      {"walkingOptimizer", "D_0 08:00 A_0 09:00 B_0 10:00 C_0 11:00"},
      {"failingOptimizer", "A_0 08:00 B_0 09:00 D_0 10:00 C_0 11:00"},
  };
  for (const auto& row : rows) {
    const char* optimizer = row.optimizer;
    SCOPED_TRACE(optimizer);
    aps::ApsContext context;
    planAll(context);
    aps::SchedulingParameter& parameter = *context.schedulingParameter;
    parameter.beginTime = testsupport::onDay(1, 0);
    parameter.endTime = testsupport::onDay(9, 0);
    // Set to the opposite of what the search leaves, so the check at the end can tell that the
    // direction was changed. Unlike the window, the backlog and the strategies, it is not put
    // back.
    parameter.setDirection(aps::DirectionEnum::Reverse);
    // The pointers kept here are compared after the run, so an equal but newly made strategy would
    // not pass for the one installed before.
    const auto order = parameter.sortStrategyForOperation = boost::make_shared<aps::DefaultOperationSelectStrategy>();
    const auto ranking = parameter.sortStrategyForResource =
        boost::make_shared<aps::CompareWithWeight<aps::ResourceCompareStrategy, aps::IScheduleComparator>>();
    const auto placing = parameter.assignStrategyForOperation =
        boost::make_shared<algorithm::OperationAssignStrategy4FreeTime>();
    // Listed as C before A, against the plan's order, so a backlog rebuilt from the plan would
    // show. The list is copied before the run because the comparison must not follow the context's
    // own list.
    context.backlogOperations = {find(context, "C")->shared_from_this(), find(context, "A")->shared_from_this()};
    const std::list<boost::shared_ptr<aps::Operation>> backlog = context.backlogOperations;

    const auto module = step(std::string(R"({"optimizers": [{")") + optimizer +
                             R"(": {"weights": {"D_0": 1}}}], "evaluationFunctions": []})");
    testsupport::LogCapture log;
    testing::internal::CaptureStdout();
    // The exception is caught inside thrownBy, so the captured output is released and the checks
    // below run for the failing optimiser too.
    const testsupport::Thrown thrown = testsupport::thrownBy([&] { module->processSpec(&context); });
    testing::internal::GetCapturedStdout();
    // Restoring must not swallow the error: the optimiser's exception still reaches the caller of
    // the module.
    EXPECT_EQ(std::string(optimizer) == "failingOptimizer", thrown.thrown) << thrown.what;
    EXPECT_EQ(row.onM1, onResource(context, "M1"));
    EXPECT_EQ(testsupport::onDay(1, 0), context.beginTime());
    EXPECT_EQ(testsupport::onDay(9, 0), context.endTime());
    EXPECT_EQ(backlog, context.backlogOperations);
    EXPECT_EQ(order, parameter.sortStrategyForOperation);
    EXPECT_EQ(ranking, parameter.sortStrategyForResource);
    EXPECT_EQ(placing, parameter.assignStrategyForOperation);
    EXPECT_EQ(aps::DirectionEnum::Positive, *parameter.scheduleDirection) << "the direction stays forwards";
  }
}

TEST_F(LocalOptimizerStep, EveryBindingStartsFromTheDefaults) {
  algorithm::LocalOptimizerModule module;
  testsupport::decodeInto(testsupport::parseJson(R"({"stopCountWithoutBatterSolutions": 3, "maxCountForRoulette": 1,
      "optimizers": [{"walkingOptimizer": {}}], "evaluationFunctions": []})"),
                          module, false, &moduleTestOptimizers());
  EXPECT_EQ(3u, module.getOptimizer()->getStopCount());
  // The same module is bound a second time, with none of the earlier keys. Stop count 3, roulette
  // size 1 and the optimiser must give way to 10, 10 and an empty list instead of being carried
  // over.
  testsupport::decodeInto(testsupport::parseJson(R"({"evaluationFunctions": []})"), module, false,
                          &moduleTestOptimizers());
  EXPECT_EQ(10u, module.getOptimizer()->getStopCount());
  EXPECT_EQ(10u, module.getOptimizer()->getRouletteSize());
  EXPECT_TRUE(module.getOptimizer()->getOptimizers().empty());
}

TEST_F(LocalOptimizerStep, AContextWithoutSchedulingParameterIsRefusedBeforeAnythingChanges) {
  aps::ApsContext context;
  // processSpec() needs the parameter for the window and strategies it saves, so the missing
  // object is reported by a message naming the module to run first.
  context.schedulingParameter.reset();
  const auto module = step(R"({"evaluationFunctions": []})");
  EXPECT_EQ("localOptimizer: the context has no scheduling parameter: run \"confLoader\" first",
            testsupport::thrownBy([&] { module->processSpec(&context); }).what);
}

}  // namespace
}  // namespace algorithm_test
