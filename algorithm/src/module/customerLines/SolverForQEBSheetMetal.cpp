/*
 * Plans in three passes, each on its own clone of the context: a forward run of the rule solver, a
 * reset step, and a backward run of the rule solver. The backlog the reset step leaves becomes the
 * backward run's work list, so the passes cannot change places. Nothing is copied back from the
 * clones here, so the last step, on the caller's context, sees their results only through objects
 * they share with it.
 */
#include "algorithm/module/SolverForQEBSheetMetal.h"

#include <list>

#include <boost/make_shared.hpp>

#include "algorithm/module/ApsSolver4Rule.h"
#include "algorithm/module/SolverForResetThatOperationsOverDelivery.h"
#include "kernel/kernel/DirectionEnum.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "kernel/strategy/ResourceCompareStrategy.h"
#include "kernel/strategy/ScheduleComparator.h"
#include "module/plan/WorkAfterUnplaced.h"

namespace algorithm {

namespace {

// The backward pass's order: latest last start first. The comparator binds
// its order under "rule".
const char* const kSheetMetalOperationOrder = R"({ "lastStartTimeForOperation":{"rule":"DESC"}})";
const char* const kSheetMetalResourceOrder = R"({ "lastScheduled":{}})";

}  // namespace

void SolverForQEBSheetMetal::setBind(objweave::Binder*, bool) {}

void SolverForQEBSheetMetal::processSpec(aps::ApsContext* context) {
  const boost::shared_ptr<aps::ApsContext> forward = context->clone();
  forward->schedulingParameter->setDirection(aps::DirectionEnum::Positive);
  // Each pass extends its own clone's dump folder, which keeps the output of the passes apart.
  forward->dumpDir += "/positive/";
  ApsSolver4Rule().process(forward.get());

  const boost::shared_ptr<aps::ApsContext> resetting = context->clone();
  SolverForResetThatOperationsOverDelivery reset;
  resetting->dumpDir += "\\resetThatOperationsOverDelivery\\";
  reset.process(resetting.get());
  // Copies the list, not the operations: the backward pass works on the very objects the reset
  // step left in its backlog.
  const std::list<boost::shared_ptr<aps::Operation>> resetOperations = resetting->backlogOperations;

  const boost::shared_ptr<aps::ApsContext> backward = context->clone();
  auto select = boost::make_shared<aps::DefaultOperationSelectStrategy>();
  // Drops whatever comparators the strategy starts with, so that the one added next decides the
  // order alone.
  select->strategies.clear();
  select->strategies.push_back(
      aps::RegistersManager::createObj<boost::shared_ptr<aps::DefaultOperationSelectStrategy::Comparator>>(
          aps::RegistersKey::OPERATION_COMPARE, kSheetMetalOperationOrder));
  backward->schedulingParameter->sortStrategyForOperation = select;
  auto resources = boost::make_shared<aps::CompareWithWeight<aps::ResourceCompareStrategy, aps::IScheduleComparator>>();
  resources->strategies.push_back(aps::RegistersManager::createObj<boost::shared_ptr<aps::ResourceCompareStrategy>>(
      aps::RegistersKey::RESOURCE_COMPARE, kSheetMetalResourceOrder));
  backward->schedulingParameter->sortStrategyForResource = resources;
  backward->schedulingParameter->setDirection(aps::DirectionEnum::Reverse);
  // Replaces the backlog the clone brought from the context; this has to happen before the solver
  // runs.
  backward->backlogOperations = resetOperations;
  backward->dumpDir += "/reverse/";
  ApsSolver4Rule().process(backward.get());

  // Backwards, a successor is placed before its predecessors; one whose
  // predecessor then found no place waits for it, as it would forwards.
  takeDownWorkAfterUnplaced(*context);
}

}  // namespace algorithm
