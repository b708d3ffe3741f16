// Committing and taking back a placement, with the switch pieces it carries
// into neighbouring placements.

#include <vector>

#include <boost/assert.hpp>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/CleanupSchedule.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/SetupSchedule.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/TimeBlock4FixedDur.h"
#include "libkestrel/time/MinDurInfo.h"

namespace aps {

namespace {

// The object behind a pointer that must be set; an empty one fails the
// shared pointer's own assertion ("px != 0").
template <class T>
T& needForCommit(const boost::shared_ptr<T>& p) {
  return *p;
}

}  // namespace

bool OperationSchedule::standsAsCommitted() const {
  if (!committed_ || !process_schedule_ || !process_schedule_->getTimeBlock()) return false;
  const TimeBlock4FixedDur::Block& block = process_schedule_->getTimeBlock()->getTimeBlock();
  return !block.empty() && operation_->getQuantity() == committed_->quantity && block.beginTime() == committed_->begin &&
         block.endTime() == committed_->end && block.getTotalDur() == committed_->covered;
}

void OperationSchedule::setAssigned() {
  BOOST_ASSERT(operation_ != nullptr);
  if (operation_->getMinProcessDur() && !standsAsCommitted()) {
    const double quantity = getQuantity();
    operation_->setQuantity(quantity);
    const CandidateResourceImpl& record = needForCommit(needForCommit(needForCommit(candidate_resources_).mainResource).getImpl());
    ProcessSchedule& process = needForCommit(process_schedule_);
    process.setDynamicDur(record.processDuration.calDur(quantity));
    const boost::shared_ptr<TimeBlock4FixedDur> times = process.getTimeBlock();
    if (times && !times->getTimeBlock().empty()) {
      const TimeBlock4FixedDur::Block& block = times->getTimeBlock();
      if (!committed_) committed_.reset(new CommittedWork);
      *committed_ = CommittedWork{quantity, block.beginTime(), block.endTime(), block.getTotalDur()};
    } else {
      committed_.reset();
    }
  }
  operation_->assign(this);
  const ProcessSchedule& process = needForCommit(process_schedule_);
  operation_->increaseCounter(process.beginTime(), process.endTime());
}

void OperationSchedule::setUnAssigned(bool clearOperationSchedule) {
  // Detaching from the operation may drop the last owner; stay alive until
  // the neighbours are restored.
  const boost::shared_ptr<Schedule> keep = weak_from_this().lock();
  // Refused before the counters change, so a refusal changes nothing.
  for (const Schedule* piece : {static_cast<const Schedule*>(setup_schedule_.get()),
                                static_cast<const Schedule*>(process_schedule_.get()),
                                static_cast<const Schedule*>(cleanup_schedule_.get())}) {
    if (piece) piece->refuseFrozenChange("take down");
  }
  const ProcessSchedule& process = needForCommit(process_schedule_);
  BOOST_ASSERT(operation_ != nullptr);
  operation_->decreaseCounter(process.beginTime(), process.endTime());
  needForCommit(candidate_resources_).setUnAssigned(this);
  if (clearOperationSchedule) operation_->setSchedule(boost::shared_ptr<OperationSchedule>());
  if (!switches_) return;
  for (boost::shared_ptr<Schedule>* carried : {&switches_->carriedSetup, &switches_->carriedCleanup}) {
    if (!*carried) continue;
    const boost::shared_ptr<OperationSchedule> owner = (*carried)->getOperationSchedule();
    if (owner) {
      owner->recoverySwitch((*carried)->type());
    } else {
      carried->reset();
    }
  }
}

namespace {

// One plan on which a swap took the owner's current piece out and put the
// new one in; enough to swap it back.
struct Swapped {
  Solution* plan;
  bool pieceHadResource;
};

}  // namespace

bool OperationSchedule::replaceSchedule(boost::shared_ptr<Schedule> piece) {
  const boost::shared_ptr<OperationSchedule> owner = needForCommit(piece).getOperationSchedule();
  const CandidateResources& candidates = needForCommit(needForCommit(owner).candidate_resources_);
  const ScheduleTypeEnum::Type type = piece->type();
  Schedule* const current = owner->getSchedule(type);
  // Plans count a piece by its operation: a new piece that does not name one
  // yet takes its owner's, which setSchedule would give it anyway.
  if (piece->getOperation() == nullptr) piece->Schedule::setOperation(owner->getOperation());

  std::vector<Swapped> swapped;
  bool ok = true;
  for (const Candidate& candidate : candidates.getAllResources()) {
    if (!needForCommit(needForCommit(candidate).resource()).takes(type)) continue;
    const boost::shared_ptr<Solution>& plan = candidate->getSolution();
    needForCommit(plan);
    BOOST_ASSERT(plan->getResource() != nullptr);
    if (plan->getResource()->isDummy()) continue;
    // An owner without a piece of this kind has nothing to give up here.
    if (current != nullptr && !plan->removeSchedule(current, true)) {
      ok = false;
      break;
    }
    // A piece that already names the resource (copied from the one it
    // replaces) must not be named twice.
    const bool hadResource = piece->getAssignedResources().count(plan->getResource()) != 0;
    if (!plan->addSchedule(piece.get(), !hadResource)) {
      // The new piece does not fit: the current one goes back where it was.
      if (current != nullptr) plan->addSchedule(current, true);
      ok = false;
      break;
    }
    swapped.push_back(Swapped{plan.get(), hadResource});
  }
  if (!ok) {
    // All plans or none: plans and owner must not disagree about which
    // piece is in use.
    for (auto it = swapped.rbegin(); it != swapped.rend(); ++it) {
      it->plan->removeSchedule(piece.get(), !it->pieceHadResource);
      if (current != nullptr) it->plan->addSchedule(current, true);
    }
    return false;
  }
  owner->setSchedule(piece.get());
  return true;
}

void OperationSchedule::recoverySwitch(ScheduleTypeEnum::Type type) {
  if (!switches_) return;
  boost::shared_ptr<Schedule>* replaced = nullptr;
  if (type == ScheduleTypeEnum::cleanupSchedule) {
    replaced = &switches_->replacedCleanup;
  } else if (type == ScheduleTypeEnum::setupSchedule) {
    replaced = &switches_->replacedSetup;
  } else {
    return;
  }
  if (!*replaced) return;
  // A copy: the swap itself overwrites the member with the piece it displaces.
  const boost::shared_ptr<Schedule> previous = *replaced;
  replaceSchedule(previous);
  replaced->reset();
}

}  // namespace aps
