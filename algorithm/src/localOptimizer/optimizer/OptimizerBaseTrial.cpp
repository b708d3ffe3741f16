// One trial move of an optimiser: carried out by the adjustment engine,
// judged, and kept or rolled back.
#include <memory>
#include <set>
#include <stdexcept>

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/make_shared.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "algorithm/localOptimizer/optimizer/OptimizerBase.h"
#include "algorithm/localOptimizer/validator/AdjustValidator.h"
#include "algorithm/module/AdjustModule.h"
#include "algorithm/module/Adjustment4Operation.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Solution.h"
#include "kernel/strategy/IEvaluationFunction.h"
#include "localOptimizer/LimitSupport.h"
#include "localOptimizer/optimizer/TrialCheckpoint.h"
#include "module/plan/AdjustmentAnchors.h"
#include "module/plan/PlanUnitsOfContext.h"

namespace algorithm {

namespace {

// A trial puts every operation of the list back when it is rejected; one
// without a checkpoint could not be, so the trial is refused before the
// plan changes.
void requireTrialCheckpoints(const std::vector<aps::Operation*>& operations) {
  for (const aps::Operation* operation : operations) {
    if (!operation->getOrignalSchedule()) {
      throw std::logic_error("optimizer: operation:" + operation->getId() +
                             " has no saved schedule to roll a trial back to");
    }
  }
}

// Whether the placement stands on every resource it was made for. One the
// kernel refused to enter ("... schedule not added") keeps its times but
// holds no resource: it places nothing.
bool onItsResources(const aps::OperationSchedule& schedule) {
  if (!schedule.getCandidateResources()) return false;
  const std::set<aps::Resource*> assigned = schedule.getAssignedResources();
  bool any = false;
  for (const boost::shared_ptr<aps::CandidateResource>& candidate : schedule.getCandidateResources()->getAllResources()) {
    const boost::shared_ptr<aps::Resource> resource = candidate ? candidate->resource() : boost::shared_ptr<aps::Resource>();
    if (!resource) return false;
    if (resource->isDummy()) continue;
    if (!assigned.count(resource.get())) return false;
    any = true;
  }
  return any;
}

}  // namespace

double OptimizerBase::relativeGain(double before, double after) { return (1.0 - after / before) * 100.0; }

boost::posix_time::ptime OptimizerBase::trialLimit(const boost::posix_time::ptime& windowEnd) {
  if (windowEnd.is_special()) return windowEnd;
  try {
    return boost::posix_time::ptime(windowEnd.date() + boost::gregorian::years(1), windowEnd.time_of_day());
  } catch (const std::out_of_range&) {
    // A window ending in the last representable year (the default end
    // 9999-01-01 among them) has no such day: nothing can end later anyway.
    return boost::posix_time::ptime(boost::posix_time::max_date_time);
  }
}

bool OptimizerBase::endsInTime(const std::vector<aps::Operation*>& operations, const aps::ApsContext* context) {
  const boost::posix_time::ptime limit = trialLimit(context->endTime());
  bool inTime = true;
  for (const aps::Operation* operation : operations) {
    const boost::shared_ptr<aps::OperationSchedule>& schedule = operation->getSchedule();
    if (!schedule || !onItsResources(*schedule)) return false;
    if (schedule->getLatestEnd(limit, false) < schedule->endTime()) inTime = false;
  }
  return inTime;
}

bool OptimizerBase::validated(const std::vector<aps::Operation*>& operations) const {
  AdjustValidator::Parameter parameter;
  for (aps::Operation* operation : operations) parameter.push_back(operation->shared_from_this());
  for (const boost::shared_ptr<AdjustValidator>& validator : validators) {
    if (!validator->validate(parameter)) return false;
  }
  return true;
}

bool OptimizerBase::rollback(const std::vector<aps::Operation*>& operations, TrialCheckpoint& checkpoint) {
  LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), "开始回退工序!回退工序数量:" << operations.size());
  checkpoint.restore();
  LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), "结束回退工序!");
  return false;
}

void OptimizerBase::keepPlacements(const std::vector<aps::Operation*>& operations) {
  for (aps::Operation* operation : operations) limit_support::saveSchedule(*operation);
}

bool OptimizerBase::adjust(boost::shared_ptr<aps::Operation> operation, boost::shared_ptr<aps::Operation> neighbour,
                           aps::ApsContext* context, std::vector<aps::Operation*> operations, double& best,
                           aps::IEvaluationFunction* evaluation) const {
  requireTrialCheckpoints(operations);
  const boost::shared_ptr<aps::CandidateResource>& main = operation->getSchedule()->mainResource();
  const boost::shared_ptr<aps::Resource> resource = main->resource();

  // The operation alone, after the neighbour on its own resource. The
  // engine's solver ranks resources by "lastScheduled" for this.
  Adjustment4Operation move;
  move.to = boost::make_shared<Adjustment4Operation::To>();
  move.to->resourceId = resource.get();
  if (neighbour) move.to->prevOperationId = boost::make_shared<std::string>(neighbour->getId());
  move.operationIds.push_back(operation.get());

  LOG4CPLUS_INFO(log4cplus::Logger::getRoot(),
                 "当前调整任务:" << main->getSolution()->getAllSchedules().size());
  const double before = evaluationFunction->getScore(operation.get(), context);
  TrialCheckpoint checkpoint(operations);
  {
    std::unique_ptr<adjustment_anchors::IndexInUse> known;
    if (anchors) known.reset(new adjustment_anchors::IndexInUse(*anchors));
    std::unique_ptr<PlanUnitsInUse> units;
    if (planUnits) units.reset(new PlanUnitsInUse(*planUnits));
    AdjustModule().adjust(move, context);
  }
  LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), "当前调整结束");

  bool kept = endsInTime(operations, context) && validated(operations);
  kept = kept && evaluationFunction->getScore(operation.get(), context) > before;
  double mean = 0.0;
  if (kept) {
    mean = evaluation->getScoreMean(context->getOriginalSubOperations(), context);
    kept = relativeGain(best, mean) > minIncrease;
  }
  if (!kept) return rollback(operations, checkpoint);
  keepPlacements(operations);
  LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), "局部优化原始评分为:" << best << ",当前评分为:" << mean);
  best = mean;
  return true;
}

}  // namespace algorithm
