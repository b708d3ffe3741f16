#include "kernel/utility/OperationAssignHelperWithSplit.h"

#include <algorithm>

#include <boost/assert.hpp>
#include <boost/make_shared.hpp>
#include <json/value.h>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "kernel/kernel/RegistersKey.h"
#include "kernel/obj/AssignedResources.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/strategy/PreProcessForSchedule.h"
#include "kernel/strategy/PreSplitForMainResourceWrapper.h"

namespace aps {

namespace {

bool atLeastOneSecond(const boost::posix_time::time_duration& dur) {
  return !dur.is_special() && dur.total_seconds() != 0;
}

// Whether a piece of the operation's remaining quantity takes any time on
// the candidate; a candidate where it takes none cannot be offered a piece.
bool usable(const Operation& operation, const CandidateResource& candidate) {
  const boost::shared_ptr<CandidateResourceImpl>& record = candidate.getImpl();
  if (record && atLeastOneSecond(record->processDuration.calDur(operation.getLeftQuantity()))) return true;
  const boost::shared_ptr<boost::posix_time::time_duration> own = operation.getProcessDur();
  return own && atLeastOneSecond(*own);
}

bool sameResources(const boost::shared_ptr<IOperation::LastScheduleInfo>& a,
                   const boost::shared_ptr<IOperation::LastScheduleInfo>& b) {
  return a && b && a->resourceIds == b->resourceIds;
}

}  // namespace

OperationAssignHelperWithSplit::OperationAssignHelperWithSplit() {
  Json::Value step(Json::objectValue);
  step["makeEffective"] = Json::Value(Json::objectValue);
  postProcess = createPostProcess(step);
}

OperationAssignHelperWithSplit::OperationAssignHelperWithSplit(boost::shared_ptr<PreProcessForSchedule> pre,
                                                               boost::shared_ptr<PostProcessForSchedule> post)
    : IOperationAssignHelper(std::move(pre)) {
  postProcess = std::move(post);
}

OperationAssignHelperWithSplit::OperationAssignHelperWithSplit(boost::shared_ptr<PostProcessForSchedule> post) {
  postProcess = std::move(post);
}

OperationAssignHelperWithSplit::OperationAssignHelperWithSplit(boost::shared_ptr<PreProcessForSchedule> pre)
    : IOperationAssignHelper(std::move(pre)) {
  postProcess = boost::make_shared<PostProcessForSchedule>();
}

IOperationAssignHelper* OperationAssignHelperWithSplit::clone() const {
  OperationAssignHelperWithSplit* copy = new OperationAssignHelperWithSplit(preProcess, postProcess);
  copy->preSplit = preSplit;
  copy->comparator = comparator;
  copy->assignStrategy = assignStrategy;
  return copy;
}

void OperationAssignHelperWithSplit::setBind(objweave::Binder* binder, bool decoding) {
  Json::Value step(Json::objectValue);
  step["makeEffective"] = Json::Value(Json::objectValue);
  Json::Value steps(Json::arrayValue);
  steps.append(step);
  bindPostProcessors(binder, steps, true);
  IOperationAssignHelper::setBind(binder, decoding);
}

void OperationAssignHelperWithSplit::init(ApsContext* context) {
  IOperationAssignHelper::init(context);
  postProcess->init(context);
}

bool OperationAssignHelperWithSplit::assign(const Parameter& parameter) const {
  Operation* const requested = parameter.operation;
  BOOST_ASSERT(requested);
  const boost::shared_ptr<IOperation::LastScheduleInfo> last = requested->getLastScheduledInfo();
  const std::unordered_set<utility::TimeSlot::Tag> tags = requested->getBreakLimitTags();

  Operation* const operation = getAvailableOperatin(parameter);
  // Read in place, not copied: a copy per placement was a node and two
  // counter updates for every main resource. The lists stand through the
  // passes: pieces cut from the operation share them and make their own
  // copy before they change, and the operation here is never a piece that
  // could be re-cut.
  const std::list<boost::shared_ptr<CandidateResource>>& mains = operation->getMainCandidateResources();
  if (mains.empty()) {
    if (parameter.failedReasons) {
      parameter.failedReasons->append(Operation::getFailedReasons("MAIN_CANDIDATESOURCE_MISSING",
                                                                  boost::shared_ptr<CandidateResource>(), {}));
    }
    return false;
  }
  if (!operation->canSplit()) {
    Parameter whole(parameter);
    whole.operation = operation;
    return IOperationAssignHelper::assign(whole);
  }

  Parameter working(parameter);
  kernel::ProcessStatus status = kernel::Accepted;
  unsigned retries = 0;
  while (operation->getLeftQuantity() > 0.0) {
    const double before = operation->getLeftQuantity();
    status = assignSubOperation(operation, mains, working, parameter.assignedResources, tags, last,
                                parameter.failedReasons);
    if (status == kernel::Rejected) return false;
    if (status == kernel::RetryAllowed) {
      if (++retries < kMaxRetries) continue;
      LOG4CPLUS_WARN(log4cplus::Logger::getRoot(), "工序:" << operation->getId() << " 重试" << kMaxRetries
                                                            << "次后仍未排上，放弃");
      if (parameter.failedReasons) {
        parameter.failedReasons->append(
            Operation::getFailedReasons("TIME_NOT_FOUND", boost::shared_ptr<CandidateResource>(), {}));
      }
      return false;
    }
    retries = 0;
    // Committed but not made effective: another pass would place the same
    // quantity again.
    if (!(operation->getLeftQuantity() < before)) break;
  }
  return status == kernel::Accepted;
}

Operation* OperationAssignHelperWithSplit::getAvailableOperatin(const Parameter& parameter) const {
  Operation* const piece = parameter.operation;
  if (piece->getType() != Operation::SUB_OPERATION) return piece;
  // Without the caller's list there are no followers to fold back.
  std::list<Operation*> none;
  mergeNextOperation(piece, parameter.remainingOperations ? *parameter.remainingOperations : none);
  const boost::shared_ptr<Operation> parent = piece->getParentOperationPtr();
  BOOST_ASSERT_MSG(parent, "a split piece whose parent is gone cannot be placed anew");
  piece->retrieve(true);
  return parent.get();
}

void OperationAssignHelperWithSplit::mergeNextOperation(Operation* piece, std::list<Operation*>& remaining) const {
  const boost::shared_ptr<Operation> parent = piece->getParentOperationPtr();
  BOOST_ASSERT(parent);
  boost::shared_ptr<OperationSchedule> reference = piece->getOrignalSchedule();
  bool moveOn = true;
  for (auto it = remaining.begin(); it != remaining.end();) {
    Operation* const next = *it;
    const boost::shared_ptr<OperationSchedule>& original = next->getOrignalSchedule();
    if (!original) break;
    if (!reference) reference = original;
    if (original->beginTime() != reference->beginTime()) {
      if (!moveOn) break;
      reference = original;
      moveOn = false;
    }
    const boost::shared_ptr<Operation> nextParent = next->getParentOperationPtr();
    if (next == piece || !nextParent || nextParent->getId() != parent->getId()) {
      ++it;
      continue;
    }
    if (sameResources(piece->getLastScheduledInfo(), next->getLastScheduledInfo())) {
      parent->retrieveOperation(next, true);
      it = remaining.erase(it);
      moveOn = true;
    } else {
      ++it;
    }
  }
}

kernel::ProcessStatus OperationAssignHelperWithSplit::assignSubOperation(
    Operation* operation, const std::list<boost::shared_ptr<CandidateResource>>& mains, Parameter& working,
    const AssignedResources* assigned, const std::unordered_set<utility::TimeSlot::Tag>& tags,
    const boost::shared_ptr<IOperation::LastScheduleInfo>& last, Json::Value*) const {
  // Only the leading schedule is ever committed, so only it is kept: keeping
  // every candidate's piece and placements until the end would hold memory
  // for every alternate tried.
  // The leader changes exactly when merging the candidate's ranked list into
  // all earlier ones would put its head first.
  std::list<BestSchedule> leader;
  // One request for all candidates: only the main resource changes.
  PreSplitForMainResource::Parameter request;
  request.operation = operation->shared_from_this();
  for (const boost::shared_ptr<CandidateResource>& candidate : mains) {
    if (assigned && assigned->mainResource && candidate->resource().get() != assigned->mainResource) continue;
    if (!usable(*operation, *candidate)) continue;
    request.mainResource = candidate.get();
    const boost::shared_ptr<Operation> piece = preSplit->split(request);
    if (!piece) break;
    piece->setBreakLimitTags(tags);
    piece->setLastScheduledInfo(last);
    working.operation = piece.get();
    std::list<BestSchedule> ranked = genSchedules(working, Candidates{candidate});
    if (ranked.empty()) continue;
    if (leader.empty() || goesFirst(ranked.front(), leader.front())) {
      leader.clear();
      leader.splice(leader.end(), ranked, ranked.begin());
    }
  }
  working.operation = operation;
  return selectBestSchedule(leader, working);
}

}  // namespace aps
