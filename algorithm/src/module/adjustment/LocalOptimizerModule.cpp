/*
 * Runs a local search on the context's plan. Binding hands the settings to a new optimizer;
 * processing saves the backlog and three strategies, sets a default operation order and the
 * positive direction, and starts the search. The saved values return when the scope ends, also
 * after an exception.
 */
#include "algorithm/module/LocalOptimizerModule.h"

#include <list>
#include <stdexcept>

#include <boost/make_shared.hpp>

#include "algorithm/localOptimizer/LocalOptimizer.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "kernel/strategy/OperationAssignStrategy.h"
#include "kernel/strategy/ScheduleComparator.h"

namespace algorithm {

namespace {

// What the search may change around the plan, given back when the scope ends.
class LocalSearchSurroundings {
 public:
  // Dereferences the scheduling parameter, so processSpec checks it for null first.
  explicit LocalSearchSurroundings(aps::ApsContext& context)
      : context_(context),
        parameter_(*context.schedulingParameter),
        backlog_(context.backlogOperations),
        order_(parameter_.sortStrategyForOperation),
        ranking_(parameter_.sortStrategyForResource),
        placing_(parameter_.assignStrategyForOperation) {}
  ~LocalSearchSurroundings() {
    context_.backlogOperations = backlog_;
    parameter_.sortStrategyForOperation = order_;
    parameter_.sortStrategyForResource = ranking_;
    parameter_.assignStrategyForOperation = placing_;
  }
  LocalSearchSurroundings(const LocalSearchSurroundings&) = delete;
  LocalSearchSurroundings& operator=(const LocalSearchSurroundings&) = delete;

 private:
  aps::ApsContext& context_;
  // Must stay declared before the strategies below: members are initialised in order of
  // declaration, and those read through it.
  aps::SchedulingParameter& parameter_;
  // A copy of the list, not of the operations: order and membership come back, changes inside an
  // operation do not.
  const std::list<boost::shared_ptr<aps::Operation>> backlog_;
  const boost::shared_ptr<aps::DefaultOperationSelectStrategy> order_;
  const boost::shared_ptr<aps::IScheduleComparator> ranking_;
  const boost::shared_ptr<aps::OperationAssignStrategy> placing_;
};

}  // namespace

LocalOptimizerModule::LocalOptimizerModule() : optimizer(boost::make_shared<LocalOptimizer>()) {}

LocalOptimizerModule::~LocalOptimizerModule() = default;

void LocalOptimizerModule::setBind(objweave::Binder* binder, bool decoding) {
  // A new optimizer for each binding, so no setting of an earlier one remains.
  optimizer = boost::make_shared<LocalOptimizer>();
  optimizer->setBind(binder, decoding);
}

void LocalOptimizerModule::processSpec(aps::ApsContext* context) {
  if (!context->schedulingParameter) {
    throw std::runtime_error("localOptimizer: the context has no scheduling parameter: run \"confLoader\" first");
  }
  const aps::ApsContext::BackContextTimeRange window(context);
  // Saved before the next line replaces the operation order.
  const LocalSearchSurroundings surroundings(*context);
  context->schedulingParameter->sortStrategyForOperation = boost::make_shared<aps::DefaultOperationSelectStrategy>();
  context->schedulingParameter->setDirection(aps::DirectionEnum::Positive);
  optimizer->optimize(context);
}

}  // namespace algorithm
