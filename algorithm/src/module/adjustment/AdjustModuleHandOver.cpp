// How the adjustment module hands prepared operations to its solver: taken
// by their prepared process starts, preferring their prepared resources,
// placed forwards.
#include <stdexcept>
#include <string>

#include <boost/make_shared.hpp>

#include "algorithm/module/AdjustModule.h"
#include "algorithm/strategy/OperationAssignStrategy4FreeTime.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/obj/Operation.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "kernel/strategy/OperationAssignStrategy.h"
#include "kernel/strategy/ResourceCompareStrategy.h"
#include "kernel/strategy/ScheduleComparator.h"
#include "kernel/utility/IOperationAssignHelper.h"
#include "module/plan/DumpFolderSuffix.h"
#include "module/plan/LastScheduledRanking.h"

namespace algorithm {

namespace {

// Fills the context's backlog with the given operations, sets the strategies that order operations
// and resources and that place them, then runs the solver. assignOperationsV2 solves on the
// context itself and leaves the backlog in it. assignOperations also sets the begin time, prepares
// the operations for replanning, solves on a clone and empties the backlog afterwards. Both need a
// scheduling parameter in the context.
boost::shared_ptr<aps::DirectionEnum::Type> adjustForwards() {
  return boost::make_shared<aps::DirectionEnum::Type>(aps::DirectionEnum::Positive);
}

boost::shared_ptr<aps::DefaultOperationSelectStrategy> adjustByLastStart() {
  const boost::shared_ptr<aps::DefaultOperationSelectStrategy> selection =
      boost::make_shared<aps::DefaultOperationSelectStrategy>();
  selection->init(adjustForwards());
  // The sort key is the recorded process start, so the order that resetOriginalInfo writes into
  // the operations is the order in which they are taken here.
  selection->setOpertionSortStrategy(
      aps::RegistersManager::createObj<boost::shared_ptr<aps::DefaultOperationSelectStrategy::Comparator>>(
          aps::RegistersKey::OPERATION_COMPARE, R"({ "lastStartTimeForOperation":{}})"));
  return selection;
}

// The module's bound strategy, or earliest-available forwards.
boost::shared_ptr<aps::OperationAssignStrategy> adjustPlacingStrategy(
    const boost::shared_ptr<aps::OperationAssignStrategy>& configured) {
  if (configured) return configured;
  return boost::make_shared<OperationAssignStrategy4FreeTime>(adjustForwards());
}

}  // namespace

aps::SchedulingParameter& AdjustModule::parameterOf(const aps::ApsContext& context) {
  // A null pointer becomes an exception naming the missing step, since the reference returned
  // below cannot express an absent parameter.
  if (!context.schedulingParameter) {
    throw std::runtime_error("adjustmentModule: the context has no scheduling parameter: run \"confLoader\" first");
  }
  return *context.schedulingParameter;
}

void AdjustModule::assignOperationsV2(const Operations& operations, aps::ApsContext* context) const {
  context->backlogOperations.clear();
  // shared_from_this needs each operation to be owned by a shared pointer already; the raw
  // pointers in the list own nothing.
  for (aps::Operation* operation : operations) context->addBacklogOperation(operation->shared_from_this());
  aps::SchedulingParameter& parameter = parameterOf(*context);
  parameter.sortStrategyForOperation = adjustByLastStart();
  parameter.sortStrategyForResource = lastScheduledRanking();
  const DumpFolderSuffix folder(*context, "/0/");
  parameter.assignStrategyForOperation = adjustPlacingStrategy(assignStrategyForOperation);
  if (context->assignHelper) context->assignHelper->init(context);
  solver->processSpec(context);
}

void AdjustModule::assignOperations(const Operations& operations, aps::ApsContext* context,
                                    const boost::posix_time::ptime& begin, unsigned long index) const {
  context->backlogOperations.clear();
  aps::SchedulingParameter& parameter = parameterOf(*context);
  // Set before the clone below is taken, like the two sort strategies, so the copy is made from a
  // prepared context.
  parameter.beginTime = begin;
  parameter.sortStrategyForOperation = adjustByLastStart();
  parameter.sortStrategyForResource = lastScheduledRanking();
  for (aps::Operation* operation : operations) {
    markForReplanning(*operation);
    context->addBacklogOperation(operation->shared_from_this());
  }
  {
    // Index 3 gives the suffix "/3/". The object lives to the end of this block and so spans both
    // the cloning and the solving.
    const DumpFolderSuffix folder(*context, "/" + std::to_string(index) + "/");
    const boost::shared_ptr<aps::ApsContext> copy = context->clone();
    copy->schedulingParameter->assignStrategyForOperation = adjustPlacingStrategy(assignStrategyForOperation);
    if (context->assignHelper) context->assignHelper->init(context);
    solver->processSpec(copy.get());
  }
  context->backlogOperations.clear();
}

}  // namespace algorithm
