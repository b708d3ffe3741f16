/*
 * Works out how long the process, setup and cleanup pieces of an operation schedule take and
 * writes the figures into those pieces. The two entry points downcast the schedule they are given
 * and call the setters. A setter runs its getter over the main and tool candidates, merges the
 * figures by the main resource's logic and stores the outcome. getSwitchDur stands apart: it
 * stores nothing and adds up a cleanup and a setup for a static resource. Broken input is reported
 * by exceptions, and the calculator keeps no state between calls.
 */
#include "algorithm/calculator/SchedulePropertyCalculator.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/CleanupSchedule.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/SetupSchedule.h"

namespace algorithm {

namespace {

typedef boost::posix_time::time_duration time_duration;

const time_duration kZero(0, 0, 0);

// Since this never returns, the checks below can dereference right after calling it.
[[noreturn]] void fail(const aps::Operation& operation, const std::string& what) {
  throw std::runtime_error("operation [" + operation.getId() + "]: " + what);
}

const aps::CandidateResourceImpl& recordOf(const aps::Operation& operation,
                                           const SchedulePropertyCalculator::Candidate& candidate) {
  if (!candidate) fail(operation, "no candidate resource");
  if (!candidate->getImpl()) fail(operation, "candidate resource without operation-on-resource record");
  return *candidate->getImpl();
}

const aps::Resource& resourceOf(const aps::Operation& operation,
                                const SchedulePropertyCalculator::Candidate& candidate) {
  if (!candidate) fail(operation, "no candidate resource");
  const boost::shared_ptr<aps::Resource>& resource = candidate->resource();
  if (!resource) fail(operation, "candidate resource without resource");
  return *resource;
}

// A fixed duration of the operation wins over the candidate's rule.
time_duration fixedOrRule(const aps::Operation& operation, const boost::shared_ptr<time_duration>& fixed,
                          const aps::CandidateResourceImpl::DurationCalInfo& rule) {
  // A fixed zero counts here and switches the rule off, whereas getProcessDur treats a zero as not
  // set.
  if (fixed) return *fixed;
  return rule.calDur(operation.getQuantity());
}

aps::OperationSchedule& operationScheduleOf(aps::PropertyCalculator::Parameter& parameter) {
  // The cast yields null both for a null schedule and for one of another type, so both end in
  // bad_cast.
  auto* schedule = dynamic_cast<aps::OperationSchedule*>(parameter.schedule);
  if (!schedule) throw std::bad_cast();
  return *schedule;
}

const aps::Operation& operationOf(const aps::OperationSchedule& schedule) {
  if (!schedule.getOperation()) throw std::runtime_error("operation schedule without operation");
  return *schedule.getOperation();
}

// Lets one merging routine serve all three getters, whose signatures must therefore stay alike.
typedef time_duration (SchedulePropertyCalculator::*PieceDuration)(const aps::Operation&,
                                                                   SchedulePropertyCalculator::Candidate) const;

// The combination's main candidate, or null when there is none; the main
// and every tool candidate are checked for a resource first, because asking
// which pieces the combination takes walks all of them.
const SchedulePropertyCalculator::Candidate* mainCandidateOf(const aps::OperationSchedule& schedule) {
  const boost::shared_ptr<aps::CandidateResources>& combination = schedule.getCandidateResources();
  // A missing combination or main candidate is not an error: the setters then leave the schedule
  // alone. The pointer returned below points into the combination, so it holds only as long as
  // that object lives.
  if (!combination || !combination->mainResource) return nullptr;
  const aps::Operation& operation = operationOf(schedule);
  resourceOf(operation, combination->mainResource);
  for (const SchedulePropertyCalculator::Candidate& tool : combination->toolResources) resourceOf(operation, tool);
  return &combination->mainResource;
}

// Main and tool durations combined by the main resource's logic; false when
// the schedule has no main candidate or does not take the piece.
bool combined(const SchedulePropertyCalculator& calculator, const aps::OperationSchedule& schedule,
              aps::ScheduleTypeEnum::Type piece, PieceDuration duration, time_duration& result) {
  const SchedulePropertyCalculator::Candidate* main = mainCandidateOf(schedule);
  if (!main || !schedule.supportSubTask(piece)) return false;
  const aps::Operation& operation = operationOf(schedule);
  const aps::Resource& resource = resourceOf(operation, *main);
  // Setup and cleanup share one logic setting; the process piece has its own.
  const aps::Resource::DurationLogic logic = piece == aps::ScheduleTypeEnum::processSchedule
                                                 ? resource.processDurationLogic
                                                 : resource.setupandCleanupDurationLogic;

  // Under ToolResource the main candidate's duration is not asked for, so a main candidate without
  // a record does not throw there. Under MainResource the tools are skipped in the same way.
  const time_duration mainDur = logic == aps::Resource::ToolResource ? kZero : (calculator.*duration)(operation, *main);
  if (logic == aps::Resource::MainResource) {
    result = mainDur;
    return true;
  }
  // Tools count by their longest, not their sum. With a main duration of 40 minutes and tools of
  // 20 and 30, Max gives 40, Min 30 and Average 35. Without tools this stays zero and still takes
  // part in the merge.
  time_duration toolMax = kZero;
  for (const SchedulePropertyCalculator::Candidate& tool : schedule.toolResources()) {
    toolMax = std::max((calculator.*duration)(operation, tool), toolMax);
  }
  switch (logic) {
    case aps::Resource::Max:
      result = std::max(mainDur, toolMax);
      break;
    case aps::Resource::Min:
      result = std::min(mainDur, toolMax);
      break;
    case aps::Resource::Average:
      result = (mainDur + toolMax) / 2;
      break;
    case aps::Resource::ToolResource:
      result = toolMax;
      break;
    default:
      // A logic value not handled above counts as zero, and since the function still returns true,
      // that zero is stored.
      result = kZero;
      break;
  }
  return true;
}

// Gives the piece the duration, making the piece when the schedule has none.
// A new setup or cleanup piece takes the main candidate's own duration as
// its static one and, having no slots yet, as its length too; the combined
// duration is set again afterwards so the tools count there as well.
template <class Piece>
void store(aps::OperationSchedule& schedule, aps::ScheduleTypeEnum::Type type, const time_duration& duration,
           Piece* (aps::OperationSchedule::*make)(const time_duration&)) {
  aps::Schedule* piece = schedule.getSchedule(type);
  // A piece that already exists is kept and just has its dynamic duration replaced.
  if (!piece) piece = (schedule.*make)(duration);
  piece->setDynamicDur(duration);
}

}  // namespace

// The result is true even when nothing was stored, so it does not tell whether the schedule has a
// process piece.
bool SchedulePropertyCalculator::calProcessDur(Parameter& parameter) const {
  setProcessDur(operationScheduleOf(parameter));
  return true;
}

bool SchedulePropertyCalculator::updateSwitchDur(Parameter& parameter) const {
  aps::OperationSchedule& schedule = operationScheduleOf(parameter);
  // Setup is stored before cleanup is worked out, so an exception from the cleanup leaves the new
  // setup duration in place.
  setSetupDur(schedule);
  setCleanupDur(schedule);
  return true;
}

time_duration SchedulePropertyCalculator::getProcessDur(const aps::Operation& operation, Candidate candidate) const {
  // The record is fetched first, so a candidate without one throws even when the operation has a
  // fixed duration.
  const aps::CandidateResourceImpl& record = recordOf(operation, candidate);
  // Under a second counts as no fixed duration at all.
  const boost::shared_ptr<time_duration> fixed = operation.getProcessDur();
  // total_seconds drops the fraction: 900 milliseconds reads as 0 and falls through to the rule,
  // while 1.5 seconds passes and is returned in full.
  if (fixed && fixed->total_seconds() != 0) return *fixed;
  return record.processDuration.calDur(operation.getQuantity());
}

time_duration SchedulePropertyCalculator::getSetupDur(const aps::Operation& operation, Candidate candidate) const {
  // The record is needed to form the argument, so here too a missing one throws before a fixed
  // duration can win.
  return fixedOrRule(operation, operation.getSetupDur(), recordOf(operation, candidate).setupDuration);
}

time_duration SchedulePropertyCalculator::getCleanupDur(const aps::Operation& operation, Candidate candidate) const {
  return fixedOrRule(operation, operation.getCleanupDur(), recordOf(operation, candidate).cleanupDuration);
}

void SchedulePropertyCalculator::setProcessDur(aps::OperationSchedule& schedule) const {
  time_duration duration;
  // When this is false an existing piece keeps its old duration; nothing is reset or removed. The
  // setup and cleanup setters behave the same.
  if (combined(*this, schedule, aps::ScheduleTypeEnum::processSchedule, &SchedulePropertyCalculator::getProcessDur,
               duration)) {
    store(schedule, aps::ScheduleTypeEnum::processSchedule, duration, &aps::OperationSchedule::processSchedule);
  }
}

void SchedulePropertyCalculator::setSetupDur(aps::OperationSchedule& schedule) const {
  time_duration duration;
  if (combined(*this, schedule, aps::ScheduleTypeEnum::setupSchedule, &SchedulePropertyCalculator::getSetupDur,
               duration)) {
    store(schedule, aps::ScheduleTypeEnum::setupSchedule, duration, &aps::OperationSchedule::setupSchedule);
  }
}

void SchedulePropertyCalculator::setCleanupDur(aps::OperationSchedule& schedule) const {
  time_duration duration;
  if (combined(*this, schedule, aps::ScheduleTypeEnum::cleanupSchedule, &SchedulePropertyCalculator::getCleanupDur,
               duration)) {
    store(schedule, aps::ScheduleTypeEnum::cleanupSchedule, duration, &aps::OperationSchedule::cleanupSchedule);
  }
}

time_duration SchedulePropertyCalculator::getSwitchDur(aps::OperationSchedule& previous, aps::OperationSchedule& next,
                                                       Candidate candidate) const {
  const aps::Operation& nextOperation = operationOf(next);
  const aps::Resource& resource = resourceOf(nextOperation, candidate);
  // Zero here means that the resource's changeovers are not static, not that none is needed. The
  // previous schedule has not been looked at yet, so its lack of an operation goes unnoticed in
  // this case.
  if (resource.dynamicSetupandCleanupDurationLogic != aps::Resource::Static) return kZero;
  // Both halves are taken on the same candidate: a cleanup of 10 minutes after the previous
  // operation and a setup of 15 before the next give 25.
  return getCleanupDur(operationOf(previous), candidate) + getSetupDur(nextOperation, candidate);
}

}  // namespace algorithm
