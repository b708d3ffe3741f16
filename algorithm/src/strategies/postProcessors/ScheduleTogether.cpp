#include "algorithm/strategies/postProcessors/ScheduleTogether.h"

#include <algorithm>
#include <vector>

#include <json/value.h>

#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/utility/IOperationAssignHelper.h"
#include "kernel/utility/ToolsForEffectiveOneTime.h"
#include "objweave/Binder.h"
#include "objweave/BinderImpBase.h"

namespace algorithm {

void ScheduleTogether::setBind(objweave::Binder* binder, bool decoding) {
  if (decoding && binder->getBinderImp()) {
    helper_ = binder->getBinderImp()->getForeignObj<aps::IOperationAssignHelper*>("helper");
  }
  binder->bind("operationTagsWithNext", operationTagsWithNext_, nullptr);
}

kernel::ProcessStatus ScheduleTogether::process(const Parameter& parameter) {
  for (const std::string& tag : operationTagsWithNext_) {
    if (parameter.splitted->hasTag(tag)) return assignNext(parameter);
  }
  return kernel::Accepted;
}

kernel::ProcessStatus ScheduleTogether::assignNext(const Parameter& parameter) {
  const kernel::CommittedAhead::Run run(ahead_);
  aps::IOperationAssignHelper::Parameter request(nullptr, parameter.beginTime,
                                                 boost::posix_time::ptime(boost::posix_time::not_a_date_time), nullptr);
  request.remainingOperations = parameter.remainingOperations;
  request.selectionCache = parameter.selectionCache;
  request.nestedAssign = true;
  // The successors' reasons are not kept: the refusal is the tagged
  // operation's.
  Json::Value discarded;
  if (parameter.failedReasons) request.failedReasons = &discarded;

  // The successors must see their predecessor placed: on the plan, so that
  // none of them takes its time, and, for a split piece, counted in its
  // operation.
  aps::Operation* piece = parameter.splitted.get();
  if (!ahead_.commit(*piece)) return kernel::Rejected;
  const kernel::ToolsForEffectiveOneTime effective(piece->getType() == aps::Operation::SUB_OPERATION ? piece : nullptr);
  const boost::shared_ptr<std::vector<aps::Operation*>>& nexts = parameter.parentOperation->getNext4Routing();
  if (!nexts) return kernel::Accepted;
  for (aps::Operation* next : *nexts) {
    if (!next || !(next->getLeftQuantity() > 0.0) || next->getStatus() != aps::Operation::StatusEnum::complete) {
      continue;
    }
    request.operation = next;
    const std::vector<boost::shared_ptr<aps::Operation>> before = next->getSplittedOperations();
    if (!helper_ || !helper_->assign(request)) {
      // A splitting helper may have made pieces effective before the
      // refusal; the joint placement is all or nothing, so they go too.
      takeBackPiecesSince(*next, before, takenBack_);
      return kernel::Rejected;
    }
    record.push_back(next);
    placed_.push_back(Placed{next, before});
  }
  return kernel::Accepted;
}

void ScheduleTogether::rollback() {
  // A successor placed whole (by a helper that does not split) holds its
  // placement itself; of its pieces, only those made here go. The base
  // would clear every piece of a whole operation, so it is given the split
  // pieces only.
  for (auto placed = placed_.rbegin(); placed != placed_.rend(); ++placed) {
    aps::Operation& operation = *placed->operation;
    if (operation.getType() == aps::Operation::SUB_OPERATION) continue;
    const boost::shared_ptr<aps::OperationSchedule> schedule = operation.getSchedule();
    if (schedule && !schedule->getAssignedResources().empty()) {
      schedule->setCarriedCleanup(boost::shared_ptr<aps::Schedule>());
      schedule->setCarriedSetup(boost::shared_ptr<aps::Schedule>());
      schedule->setUnAssigned(true);
    }
    takeBackPiecesSince(operation, placed->before, takenBack_);
  }
  record.erase(std::remove_if(record.begin(), record.end(),
                              [](const aps::Operation* operation) {
                                return operation->getType() != aps::Operation::SUB_OPERATION;
                              }),
               record.end());
  placed_.clear();
  PostProcessForSchedule::rollback();
  ahead_.takeBack();
}

void ScheduleTogether::makeEffective() {
  ahead_.forget();
  takenBack_.clear();
  placed_.clear();
  PostProcessForSchedule::makeEffective();
}

}  // namespace algorithm
