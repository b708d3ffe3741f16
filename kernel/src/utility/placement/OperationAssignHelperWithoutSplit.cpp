#include "kernel/utility/OperationAssignHelperWithoutSplit.h"

#include <json/value.h>

#include <algorithm>
#include <list>

#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/WorkSchedule.h"
#include "kernel/strategy/PreSplitForMainResourceWrapper.h"

namespace aps {

namespace {

// Whether a candidate's process piece holds only part of its operation's
// work. The search may stop the work of an operation with a minimum piece
// length at a gap, and committing such a block cuts the operation's
// quantity down to what the block holds; a helper that places whole has no
// piece for the rest, which would be lost without a word.
bool holdsPart(const IOperationAssignHelper::BestSchedule& candidate) {
  const Operation* owner = candidate.schedule->getOperation();
  const WorkSchedule* process = candidate.schedule->getSchedule(ScheduleTypeEnum::processSchedule);
  if (!owner || !process || !owner->getMinProcessDur()) return false;
  const double whole = owner->getQuantity();
  return process->getQuantity() < whole - 1e-9 * std::max(1.0, whole);
}

// Leaves out the candidates that hold only part of their work, each with a
// "TIME_NOT_FOUND" on its resources.
void keepWhole(std::list<IOperationAssignHelper::BestSchedule>& ranked, Json::Value* reasons) {
  for (auto candidate = ranked.begin(); candidate != ranked.end();) {
    if (!holdsPart(*candidate)) {
      ++candidate;
      continue;
    }
    if (reasons) {
      const OperationSchedule& schedule = *candidate->schedule;
      reasons->append(Operation::getFailedReasons("TIME_NOT_FOUND", schedule.mainResource(), schedule.toolResources()));
    }
    candidate = ranked.erase(candidate);
  }
}

}  // namespace

OperationAssignHelperWithoutSplit::OperationAssignHelperWithoutSplit() = default;

IOperationAssignHelper* OperationAssignHelperWithoutSplit::clone() const {
  OperationAssignHelperWithoutSplit* copy = new OperationAssignHelperWithoutSplit();
  copy->preProcess = preProcess;
  copy->preSplit = preSplit;
  copy->postProcess = postProcess;
  copy->comparator = comparator;
  copy->assignStrategy = assignStrategy;
  return copy;
}

bool OperationAssignHelperWithoutSplit::assign(const Parameter& parameter) const {
  Operation* const operation = parameter.operation;
  if (operation->getType() == Operation::SUB_OPERATION || !operation->canSplit()) {
    const boost::shared_ptr<OperationSchedule>& current = operation->getSchedule();
    if (current && current->hasAssignedResources()) return false;
    kernel::ProcessStatus status;
    {
      std::list<BestSchedule> ranked = genSchedules(parameter, operation->getMainCandidateResources());
      keepWhole(ranked, parameter.failedReasons);
      status = selectBestSchedule(ranked, parameter);
    }
    if (status == kernel::Accepted) return true;
    operation->setSchedule(boost::shared_ptr<OperationSchedule>());
    return false;
  }
  // Frozen pieces and pieces placed earlier keep their quantity: only what
  // is left is placed, and nothing when nothing is.
  const double left = operation->getLeftQuantity();
  if (!(left > 0.0)) return true;
  const boost::shared_ptr<Operation> piece = operation->split(left);
  if (!piece) return false;
  piece->setBreakLimitTags(operation->getBreakLimitTags());
  piece->setLastScheduledInfo(operation->getLastScheduledInfo());
  Parameter whole(parameter);
  whole.operation = piece.get();
  kernel::ProcessStatus status;
  boost::shared_ptr<Operation> placed;
  {
    std::list<BestSchedule> ranked = genSchedules(whole, piece->getMainCandidateResources());
    keepWhole(ranked, whole.failedReasons);
    if (!ranked.empty()) placed = ranked.front().operation;
    status = selectBestSchedule(ranked, whole);
  }
  if (status != kernel::Accepted || !placed) {
    piece->setSchedule(boost::shared_ptr<OperationSchedule>());
    return false;
  }
  // The chain committed the placement; the piece (or the group the
  // pre-process step placed in its stead) joins its operation here.
  placed->makeTheSplitEffective(true);
  return true;
}

void OperationAssignHelperWithoutSplit::setBind(objweave::Binder* binder, bool decoding) {
  Json::Value step(Json::objectValue);
  step["makeEffective"]["justSetAssign"] = true;
  Json::Value steps(Json::arrayValue);
  steps.append(step);
  bindPostProcessors(binder, steps, false);
  IOperationAssignHelper::setBind(binder, decoding);
}

}  // namespace aps
