#include "algorithm/module/DelayAnalysisModule.h"

#include <list>

#include <boost/shared_ptr.hpp>

#include "algorithm/module/ApsSolver4Rule.h"
#include "algorithm/module/PlanCancellationModule.h"
#include "kernel/kernel/DirectionEnum.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/obj/Operation.h"

namespace algorithm {

namespace {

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

}  // namespace

void DelayAnalysisModule::setBind(objweave::Binder*, bool) {}

void DelayAnalysisModule::processSpec(aps::ApsContext* context) {
  ApsSolver4Rule solver;
  PlanCancellationModule undoSplits;
  undoSplits.processSpec(context);
  {
    const boost::shared_ptr<aps::ApsContext> backward =
        delayAnalysisPlan(*context, solver, aps::DirectionEnum::Reverse, "/reverse/");
    const boost::posix_time::ptime end = backward->endTime();
    for (aps::Operation* operation : backward->getOperations()) operation->updateLatestEnd(end);
    undoSplits.processSpec(backward.get());
  }
  const boost::shared_ptr<aps::ApsContext> forward =
      delayAnalysisPlan(*context, solver, aps::DirectionEnum::Positive, "/positive/");
  const boost::posix_time::ptime begin = forward->beginTime();
  for (aps::Operation* operation : forward->getOperations()) operation->updateEarliestStart(begin);
  undoSplits.processSpec(forward.get());
}

}  // namespace algorithm
