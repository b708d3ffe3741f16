// The continuous-production cycle adjustment of the resource-led solver: the
// last operation of a run that ends just after its cycle's end is cut there
// and the rest placed after a switch; one that ends just before is raised
// to fill the cycle. Either way its cleanup becomes at least the switch.
#include <iterator>

#include <boost/make_shared.hpp>

#include "algorithm/module/ResourceLedSchedulingSolver.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/TimeBlock4FixedDur.h"

namespace algorithm {

namespace {

using boost::posix_time::ptime;
using boost::posix_time::time_duration;

// Whole seconds of a block's working time.
double cycleWholeSeconds(const aps::Solution::Block& block) {
  return static_cast<double>(block.getTotalDur().total_microseconds() / 1000000);
}

// The cleanup the adjusted operation needs: its own rule for the new
// quantity, but at least the cycle's switch, as a fixed duration only.
aps::CandidateResourceImpl::DurationCalInfo cycleCleanupRule(const aps::CandidateResourceImpl::DurationCalInfo& own,
                                                             double quantity, const time_duration& switchDur) {
  time_duration cleanup = own.calDur(quantity);
  if (cleanup < switchDur) cleanup = switchDur;
  aps::CandidateResourceImpl::DurationCalInfo rule;
  rule.fixedDur = boost::make_shared<time_duration>(cleanup);
  return rule;
}

// What one adjustment changed, so that a failed re-placement can put the
// step back as it was committed: the record, the operation's quantity, the
// entry's cleanup rule and a split-off part.
class CycleAdjustmentUndo {
 public:
  typedef ResourceLedSchedulingSolver::MostSuitableSchedules Record;

  CycleAdjustmentUndo(Record& record, aps::Operation* last, const boost::shared_ptr<aps::CandidateResource>& entry)
      : record_(record),
        saved_(record),
        last_(last),
        quantity_(last->getQuantity()),
        entry_(entry),
        cleanup_(entry->getImpl()->cleanupDuration) {}

  void splitOff(const boost::shared_ptr<aps::Operation>& parent, const boost::shared_ptr<aps::Operation>& part) {
    parent_ = parent;
    part_ = part;
  }

  // Undoes every new placement and change, then commits the step's
  // placements again.
  bool putBack() {
    record_.rollbackFromCurrent();
    if (part_ && part_->getSchedule() && !part_->getSchedule()->getAssignedResources().empty()) {
      part_->getSchedule()->setUnAssigned(true);
    }
    if (part_ && parent_) parent_->retrieveOperation(part_.get(), true);
    last_->setQuantity(quantity_);
    entry_->resetCleanupDurationCal(cleanup_);
    record_ = saved_;
    record_.select();
    return false;
  }

 private:
  Record& record_;
  const Record saved_;
  aps::Operation* last_;
  const double quantity_;
  const boost::shared_ptr<aps::CandidateResource> entry_;
  aps::CandidateResourceImpl::DurationCalInfo cleanup_;
  boost::shared_ptr<aps::Operation> parent_;
  boost::shared_ptr<aps::Operation> part_;
};

}  // namespace

bool ResourceLedSchedulingSolver::adjustLastOperationIfNeed(
    std::list<aps::Operation*>& run, MostSuitableSchedules& record, aps::Resource* resource,
    const boost::shared_ptr<aps::SchedulingParameter>& parameter, const std::set<std::string>& pendingIds) const {
  if (run.size() < 2 || !resource || !parameter) return false;
  aps::Operation* const last = run.back();
  const boost::shared_ptr<aps::OperationSchedule> firstSchedule = run.front()->getSchedule();
  const boost::shared_ptr<aps::OperationSchedule> beforeLast = (*std::prev(run.end(), 2))->getSchedule();
  const boost::shared_ptr<aps::OperationSchedule> lastSchedule = last->getSchedule();
  if (!firstSchedule || !beforeLast || !lastSchedule || lastSchedule != record.best) return false;

  const time_duration span = beforeLast->endTime() - firstSchedule->beginTime();
  const aps::Resource::ContinuousProductionCycle* cycle = nullptr;
  for (const aps::Resource::ContinuousProductionCycle& candidate : resource->continuousProductionCycles) {
    if (!(candidate.continuousProductionDur < span)) {
      cycle = &candidate;
      break;
    }
  }
  if (!cycle) return false;

  const ptime cycleEnd = firstSchedule->beginTime() + cycle->continuousProductionDur;
  const time_duration& tolerance = cycle->toleranceDur;
  const ptime lastEnd = lastSchedule->endTime();
  const bool cut = cycleEnd < lastEnd && lastEnd < cycleEnd + tolerance;
  const bool fill = !cut && cycleEnd - tolerance < lastEnd && lastEnd <= cycleEnd;
  if (!cut && !fill) return false;

  const std::vector<boost::shared_ptr<aps::CandidateResource>> entries = last->getCandidateResources(resource);
  if (entries.empty() || !entries.front() || !entries.front()->getImpl()) return false;
  const boost::shared_ptr<aps::CandidateResource>& entry = entries.front();
  const aps::CandidateResourceImpl& impl = *entry->getImpl();

  if (cut) {
    // The part of the operation's own working time that lies before the
    // cycle's end, against all of it.
    const boost::shared_ptr<aps::TimeBlock4FixedDur> own = lastSchedule->getTimeBlock();
    if (!own) return false;
    const aps::Solution::Block& occupied = own->getTimeBlock();
    const double whole = cycleWholeSeconds(occupied);
    // Under one second of work there is nothing to divide.
    if (!(whole > 0.0)) return false;
    const double ratio = cycleWholeSeconds(occupied.getTimeBlock(lastSchedule->beginTime(), cycleEnd, 1)) / whole;
    const boost::shared_ptr<aps::Operation> parent = last->getParentOperationPtr();
    if (!parent || !(ratio > 0.0) || !(ratio < 1.0)) return false;

    CycleAdjustmentUndo undo(record, last, entry);
    record.rollbackFromCurrent();
    const double quantity = last->getQuantity();
    // L keeps the part before the cycle's end; the rest is split off its
    // parent, to which L belongs, so the parts still add up to the demand.
    last->setQuantity(quantity * ratio);
    const boost::shared_ptr<aps::Operation> part = parent->splitWithEffective((1.0 - ratio) * quantity);
    if (!part) return undo.putBack();
    undo.splitOff(parent, part);
    aps::CandidateResourceImpl::DurationCalInfo cleanup =
        cycleCleanupRule(impl.cleanupDuration, last->getQuantity(), cycle->switchDur);
    entry->resetCleanupDurationCal(cleanup);

    record.best = placeOn(last, resource, parameter);
    if (!record.best) return undo.putBack();
    const SchedulePtr rest = placeOn(part.get(), resource, parameter);
    if (!rest) return undo.putBack();
    record.nextSchedules.push_back(rest);
    if (has(schedulingWithNext) && part->getNext4Routing()) {
      for (aps::Operation* next : *part->getNext4Routing()) {
        if (!schedulingNext(next, record.nextSchedules, pendingIds, parameter)) return undo.putBack();
      }
    }
    run.push_back(part.get());
    return true;
  }

  CycleAdjustmentUndo undo(record, last, entry);
  record.rollbackFromCurrent();
  const boost::shared_ptr<aps::Solution> plan = entry->getSolution() ? entry->getSolution()
                                                                     : resource->getCurentSolution();
  double extra = 0.0;
  if (plan && impl.processDuration.taskDurationEffective) {
    const aps::Solution::Block free = plan->getFreeTime().getTimeBlock(lastEnd, cycleEnd, 1);
    extra = impl.processDuration.calQuantity(free.getTotalDur());
  }
  // A fixed part longer than the free time gives a negative figure: filling
  // never takes quantity away.
  if (!(extra > 0.0)) extra = 0.0;
  last->setQuantity(last->getQuantity() + extra);
  aps::CandidateResourceImpl::DurationCalInfo cleanup =
      cycleCleanupRule(impl.cleanupDuration, last->getQuantity(), cycle->switchDur);
  entry->resetCleanupDurationCal(cleanup);

  record.best = placeOn(last, resource, parameter);
  if (!record.best) return undo.putBack();
  if (has(schedulingWithNext) && last->getNext4Routing()) {
    for (aps::Operation* next : *last->getNext4Routing()) {
      if (!schedulingNext(next, record.nextSchedules, pendingIds, parameter)) return undo.putBack();
    }
  }
  return true;
}

}  // namespace algorithm
