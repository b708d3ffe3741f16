#include "algorithm/module/DelayAnalysisModule.h"

#include <list>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>

#include "algorithm/module/ApsSolver4Rule.h"
#include "algorithm/module/PlanCancellationModule.h"
#include "kernel/kernel/DirectionEnum.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"

namespace algorithm {

namespace {

using boost::posix_time::ptime;
using Conn = aps::IOperation::ConnTypeEnum;

// A clone of `context` planned by `solver` in `direction`, its statistics
// and dumps under `folder` below the context's dump folder.
boost::shared_ptr<aps::ApsContext> delayAnalysisPlan(const aps::ApsContext& context, ApsSolver4Rule& solver,
                                                aps::DirectionEnum::Type direction, const char* folder) {
  const boost::shared_ptr<aps::ApsContext> clone = context.clone();
  clone->schedulingParameter->setDirection(direction);
  clone->dumpDir += folder;
  solver.process(clone.get());
  return clone;
}

// Where a plan put `operation`: its own placement when it has one, else
// the placements of its split pieces (a solver places a whole operation
// through its pieces). Only placements on a resource count.
std::vector<const aps::OperationSchedule*> delayAnalysisPlacements(const aps::Operation& operation) {
  std::vector<const aps::OperationSchedule*> placed;
  const auto take = [&placed](const boost::shared_ptr<aps::OperationSchedule>& schedule) {
    if (schedule && schedule->hasAssignedResources()) placed.push_back(schedule.get());
  };
  take(operation.getSchedule());
  if (!placed.empty()) return placed;
  for (const boost::shared_ptr<aps::Operation>& piece : operation.getSplittedOperations()) take(piece->getSchedule());
  return placed;
}

// The latest end the backward plan leaves `operation`: the earliest begin
// of its successors' placements (their end where they run start-to-start
// and end-to-end), within `end`. An operation placed past `end`, or whose
// successors have no placement, keeps `end`.
ptime delayAnalysisLatestEnd(const aps::Operation& operation, const ptime& end) {
  const boost::shared_ptr<std::vector<aps::Operation*>>& nexts = operation.getNext4Routing();
  if (!nexts) return end;
  for (const aps::OperationSchedule* own : delayAnalysisPlacements(operation)) {
    if (end < own->endTime()) return end;
  }
  ptime latest = end;
  for (const aps::Operation* next : *nexts) {
    for (const aps::OperationSchedule* placed : delayAnalysisPlacements(*next)) {
      const ptime value = placed->getConnType() == Conn::SSEE ? placed->endTime() : placed->beginTime();
      if (value < latest) latest = value;
    }
  }
  return latest;
}

// The mirror image from the forward plan: the latest end of the
// predecessors' placements (their begin where `operation` runs
// start-to-start and end-to-end), within `begin`.
ptime delayAnalysisEarliestStart(const aps::Operation& operation, const ptime& begin) {
  const boost::shared_ptr<std::vector<aps::Operation*>>& prevs = operation.getPrev4Routing();
  if (!prevs) return begin;
  const std::vector<const aps::OperationSchedule*> own = delayAnalysisPlacements(operation);
  for (const aps::OperationSchedule* placed : own) {
    if (placed->beginTime() < begin) return begin;
  }
  const Conn::Type conn = own.empty() ? operation.getConnType(nullptr) : own.front()->getConnType();
  ptime earliest = begin;
  for (const aps::Operation* prev : *prevs) {
    for (const aps::OperationSchedule* placed : delayAnalysisPlacements(*prev)) {
      const ptime value = conn == Conn::SSEE ? placed->beginTime() : placed->endTime();
      if (earliest < value) earliest = value;
    }
  }
  return earliest;
}

}  // namespace

void DelayAnalysisModule::setBind(objweave::Binder*, bool) {}

void DelayAnalysisModule::processSpec(aps::ApsContext* context) {
  ApsSolver4Rule solver;
  PlanCancellationModule undoSplits;
  undoSplits.processSpec(context);
  {
    const boost::shared_ptr<aps::ApsContext> backward =
        delayAnalysisPlan(*context, solver, aps::DirectionEnum::Reverse, "/reverse/");
    const ptime end = backward->endTime();
    for (aps::Operation* operation : backward->getOperations()) {
      operation->updateLatestEnd(delayAnalysisLatestEnd(*operation, end));
    }
    undoSplits.processSpec(backward.get());
  }
  const boost::shared_ptr<aps::ApsContext> forward =
      delayAnalysisPlan(*context, solver, aps::DirectionEnum::Positive, "/positive/");
  const ptime begin = forward->beginTime();
  for (aps::Operation* operation : forward->getOperations()) {
    operation->updateEarliestStart(delayAnalysisEarliestStart(*operation, begin));
  }
  undoSplits.processSpec(forward.get());
}

}  // namespace algorithm
