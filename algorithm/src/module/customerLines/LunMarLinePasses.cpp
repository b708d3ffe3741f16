// The two passes "LunMarProcessModule" offers beside its solve: the continue
// pass over the coating, laminating and insulating lines, and the backward
// adjustment of placed work with its pending predecessors.
#include <set>
#include <tuple>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/make_shared.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "algorithm/module/LunMarProcessModule.h"
#include "algorithm/module/ReduceInventoryModule.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/ScheduleTypeEnum.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/WorkSchedule.h"
#include "libkestrel/time/TimeFormat.h"
#include "localOptimizer/LimitSupport.h"
#include "module/plan/FrozenWork.h"
#include "module/plan/LastScheduledRanking.h"
#include "module/customerLines/LunMarPasses.h"

namespace lunmar {

namespace {

// Begin and end of the placement's process piece (the whole placement when
// it has none).
std::pair<boost::posix_time::ptime, boost::posix_time::ptime> processTimes(const aps::OperationSchedule& schedule) {
  const aps::WorkSchedule* process = schedule.getSchedule(aps::ScheduleTypeEnum::processSchedule);
  // The cast gives the conditional one common type, so timed refers to either object without a
  // copy.
  const aps::Schedule& timed = process ? static_cast<const aps::Schedule&>(*process) : schedule;
  return {timed.beginTime(), timed.endTime()};
}

// A placement with an empty resource list counts as not placed.
bool placedOnResources(const aps::Operation& piece) {
  return piece.getSchedule() && !piece.getSchedule()->getAssignedResources().empty();
}

void addIds(const aps::OperationSchedule& schedule, std::set<std::string>& ids) {
  for (const aps::Resource* resource : schedule.getAssignedResources()) {
    if (resource) ids.insert(resource->resourceId);
  }
}

}  // namespace

// Lines are handled one after another, so a later line is read after the earlier ones have been
// placed again.
void LunMarProcessModule::processContinue(aps::ApsContext* context) const {
  for (const auto& line : algorithm::ReduceInventoryModule::getContinueResources(context)) {
    processContinueByResources(context, line);
  }
}

void LunMarProcessModule::processContinueByResources(
    aps::ApsContext* context, const std::vector<boost::shared_ptr<aps::Resource>>& resources) const {
  const boost::posix_time::ptime everything(boost::gregorian::date(1900, 1, 1));
  const algorithm::FrozenWork frozen(*context);
  for (const boost::shared_ptr<aps::Resource>& resource : resources) {
    if (!resource) continue;
    // A copy, taken before unassigning changes what the resource holds. Because it is read inside
    // the loop, an operation that moved to a later resource of the line is met there again and may
    // be placed once more. Frozen work is filtered out and keeps its place.
    const std::vector<aps::Operation*> operations = frozen.movable(resource->getOperations(everything));
    unAssignOperations(operations);
    reAssignOperations(context, operations);
  }
}

void LunMarProcessModule::unAssignOperations(std::vector<aps::Operation*> operations) const {
  for (aps::Operation* operation : operations) {
    if (!operation) continue;
    // This shared pointer keeps the placement alive while it is unassigned and until it is stored
    // as the original schedule.
    const boost::shared_ptr<aps::OperationSchedule> schedule = operation->getSchedule();
    if (!schedule) continue;
    // Must come before setUnAssigned, since it reads times and resources from the placement.
    updateLastInfo(operation);
    algorithm::limit_support::forgetCarriedPieces(*schedule);
    schedule->setUnAssigned(true);
    operation->setOrignalSchedule(schedule);
  }
}

// A sub-operation records its own placement. Other operations get the span over their placed
// pieces: 08:00 to 10:00 on M1 and 09:00 to 12:00 on M2 become 08:00 to 12:00 on {M1, M2}. Without
// a placed piece the old record is cleared in both cases, unlike refreshLashScheduleInfo, which
// substitutes a fixed time.
void LunMarProcessModule::updateLastInfo(aps::Operation* operation) const {
  typedef aps::IOperation::LastScheduleInfo Record;
  if (operation->getType() == aps::Operation::SUB_OPERATION) {
    if (!placedOnResources(*operation)) {
      operation->setLastScheduledInfo(boost::shared_ptr<Record>());
      return;
    }
    const boost::shared_ptr<Record> record = boost::make_shared<Record>();
    std::tie(record->processStart, record->processEnd) = processTimes(*operation->getSchedule());
    addIds(*operation->getSchedule(), record->resourceIds);
    operation->setLastScheduledInfo(record);
    return;
  }
  boost::shared_ptr<Record> envelope;
  for (const boost::shared_ptr<aps::Operation>& piece : operation->getSplittedOperations()) {
    if (!piece || !placedOnResources(*piece)) continue;
    const auto times = processTimes(*piece->getSchedule());
    // The first placed piece seeds the span, so no artificial start values are needed and a null
    // envelope still means that nothing was placed.
    if (!envelope) {
      envelope = boost::make_shared<Record>();
      std::tie(envelope->processStart, envelope->processEnd) = times;
    }
    if (times.first < envelope->processStart) envelope->processStart = times.first;
    if (times.second > envelope->processEnd) envelope->processEnd = times.second;
    addIds(*piece->getSchedule(), envelope->resourceIds);
  }
  operation->setLastScheduledInfo(envelope);
}

// Places the operations one at a time in the order groupByKey gives them. The vector is taken by
// value, so regrouping leaves the caller's order alone.
void LunMarProcessModule::reAssignOperations(aps::ApsContext* context, std::vector<aps::Operation*> operations) const {
  algorithm::ReduceInventoryModule::groupByKey(operations);
  const boost::shared_ptr<aps::ApsContext> clone = passClone(*context, "");
  aps::SchedulingParameter& parameter = *clone->schedulingParameter;
  parameter.sortStrategyForResource = algorithm::lastScheduledRanking();
  // Set after the ranking is swapped in. A context without a direction gets an explicit Positive
  // here.
  parameter.setDirection(directionOf(parameter));
  for (aps::Operation* operation : operations) {
    // The single clone is reused, so the previous operation has to leave the backlog or the solver
    // would be given it again. shared_from_this requires that the operation is owned by a shared
    // pointer.
    clone->backlogOperations.clear();
    clone->addBacklogOperation(operation->shared_from_this());
    solver_->processSpec(clone.get());
  }
}

// Works in a fixed order: collect the affected plans and pieces, derive latest ends and last
// records from the standing placements, take the placements down, set the statuses, then solve on
// a clone. Moving the take-down forward would leave the two recording steps nothing to read.
void LunMarProcessModule::reverseAdjustOperationsWithPrev(const OperationList& operations, const OperationMap& backlog,
                                                          aps::ApsContext* context) const {
  const OperationList group = distinctOperations(operations);
  // Covers the whole context, not just the group.
  for (const boost::shared_ptr<aps::Operation>& operation : context->operations) {
    if (!operation) continue;
    for (const boost::shared_ptr<aps::Operation>& piece : operation->getSplittedOperations()) {
      if (piece && piece->getSchedule()) algorithm::limit_support::forgetCarriedPieces(*piece->getSchedule());
    }
  }
  std::list<aps::Solution*> plans;
  std::unordered_set<const aps::Solution*> planned;
  for (const boost::shared_ptr<aps::Operation>& operation : group) {
    for (const boost::shared_ptr<aps::CandidateResource>& candidate : operation->getAllCandidateResources()) {
      if (!candidate || !candidate->resource()) continue;
      aps::Solution* plan = candidate->resource()->getCurentSolution().get();
      // Candidates of different operations often share a resource; the set keeps its plan from
      // being listed twice, while the list preserves the order of discovery.
      if (plan && planned.insert(plan).second) plans.push_back(plan);
    }
  }
  OperationList moved = group;
  // The loop runs over group while moved is the list handed on for extension, so additions do not
  // disturb the iteration.
  for (const boost::shared_ptr<aps::Operation>& operation : group) {
    const boost::shared_ptr<std::vector<aps::Operation*>>& predecessors = operation->getPrev4Routing();
    if (!predecessors) continue;
    for (aps::Operation* predecessor : *predecessors) {
      if (predecessor) getPrevBacklogOperations(predecessor->shared_from_this(), backlog, moved);
    }
  }
  const boost::posix_time::ptime latest(boost::gregorian::date(9999, 12, 31), boost::posix_time::time_duration(23, 59, 59));
  const algorithm::FrozenWork frozen(*context);
  OperationList pieces;
  std::unordered_set<const aps::Operation*> listed;
  for (const boost::shared_ptr<aps::Operation>& operation : moved) {
    for (const boost::shared_ptr<aps::Operation>& piece : operation->getSplittedOperations()) {
      if (!piece || frozen.isFrozen(*piece) || !listed.insert(piece.get()).second) continue;
      pieces.push_back(piece);
      // A far default that updateLatestEndTime overwrites for operations in the collected plans.
      // If a plan's last piece ends at 15:00, its operations get 15:00; a moved piece outside
      // those plans keeps the year 9999. Swapping the two steps would wipe the derived bounds.
      piece->setLatestEnd(latest);
    }
  }
  updateLatestEndTime(plans);
  refreshLashScheduleInfo(moved);

  // Built while the pieces are still placed and kept until the function returns, so it spans the
  // solver run as well.
  const ResourcesLimitAssigned guard(pieces);
  for (const boost::shared_ptr<aps::Operation>& piece : pieces) {
    // The copy keeps the placement alive after the piece lets go of it below.
    if (const boost::shared_ptr<aps::OperationSchedule> schedule = piece->getSchedule()) {
      algorithm::limit_support::forgetCarriedPieces(*schedule);
      schedule->setUnAssigned(true);
      piece->setSchedule(boost::shared_ptr<aps::OperationSchedule>());
    }
  }
  // Statuses are set in two loops on purpose. With A before B before C, A and B being moved and B
  // and C in the backlog map, B is first marked feedback as a successor of A and then complete as
  // a piece, while C stays feedback. In a single loop the result would depend on the order of the
  // pieces.
  for (const boost::shared_ptr<aps::Operation>& piece : pieces) {
    const boost::shared_ptr<std::vector<aps::Operation*>>& successors = piece->getNext4Routing();
    if (!successors) continue;
    for (aps::Operation* successor : *successors) {
      if (inMap(backlog, successor)) successor->setStatus(aps::Operation::StatusEnum::feedback);
    }
  }
  for (const boost::shared_ptr<aps::Operation>& piece : pieces) piece->setStatus(aps::Operation::StatusEnum::complete);

  std::ostringstream text;
  text << "tttt:";
  for (const boost::shared_ptr<aps::Operation>& piece : pieces) {
    const boost::shared_ptr<aps::IOperation::LastScheduleInfo>& record = piece->getLastScheduledInfo();
    if (!record || record->processStart.is_not_a_date_time()) continue;
    text << piece->getId() << ',' << libkestrel::time2str(piece->getLatestEnd()) << '\n';
  }
  LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), text.str());

  const boost::shared_ptr<aps::ApsContext> clone = passClone(*context, "/reverseAdjust/");
  runPass(*reverseAdjustSolver_, *clone, pieces);
}

// Takes the end of the last schedule as the bound for the whole plan, which relies on the list
// being in time order. An operation found in two plans keeps the bound of the later one in the
// list.
void LunMarProcessModule::updateLatestEndTime(const std::list<aps::Solution*>& plans) const {
  for (const aps::Solution* plan : plans) {
    const std::vector<aps::Schedule*>& schedules = plan->getAllSchedules();
    if (schedules.empty()) continue;
    const boost::shared_ptr<aps::OperationSchedule> last = schedules.back()->getOperationSchedule();
    const boost::posix_time::ptime end = last ? processTimes(*last).second : schedules.back()->endTime();
    for (const aps::Schedule* schedule : schedules) {
      // Schedules without an operation are passed over, though one at the end of the list still
      // sets the bound.
      if (schedule->getOperation()) schedule->getOperation()->setLatestEnd(end);
    }
  }
}

}  // namespace lunmar
