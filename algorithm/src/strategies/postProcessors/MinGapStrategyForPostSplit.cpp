/*
 * Refuses a placement that would leave a gap before it on its main resource and parks the
 * operation in a cache until the wanted time. The cache is shared with the operation sort
 * strategy: setBind makes a new one and init hands it over, so init has to run after setBind or
 * the two sides would hold different caches. The process step compares the wanted begin with the
 * earliest time the resource could start, then either parks the operation or reports the end of
 * the placement to the cache.
 */
#include "algorithm/strategies/postProcessors/MinGapStrategyForPostSplit.h"

#include <stdexcept>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/optional.hpp>

#include "algorithm/strategies/postProcessors/CleanupPlacement.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/TimeBlock4FixedDur.h"
#include "kernel/obj/WorkSchedule.h"
#include "kernel/strategy/CacheForOperationSelection.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"

namespace algorithm {

namespace {

using boost::posix_time::ptime;

// The placement's pieces in the order setup, process, cleanup whose kind
// the resource takes and that occupy time.
std::vector<aps::WorkSchedule*> minGapRelevantPieces(const aps::OperationSchedule& schedule,
                                                     const aps::Resource& resource) {
  std::vector<aps::WorkSchedule*> pieces;
  for (aps::WorkSchedule* piece : schedule.getWorkSchedules()) {
    if (occupiesTime(piece) &&
        resource.subTaskTypes.count(objweave::EnumHelper<aps::ScheduleTypeEnum>(piece->type()))) {
      pieces.push_back(piece);
    }
  }
  return pieces;
}

// Keeps the later of the two times. A special candidate is ignored, and an unset time takes the
// first real candidate.
void minGapRaise(ptime& at, const ptime& candidate) {
  if (candidate.is_special()) return;
  if (at.is_special() || at < candidate) at = candidate;
}

}  // namespace

MinGapStrategyForPostSplit::MinGapStrategyForPostSplit()
    : cache_(boost::make_shared<aps::CacheForOperationSelection>()) {}

MinGapStrategyForPostSplit::~MinGapStrategyForPostSplit() = default;

void MinGapStrategyForPostSplit::setBind(objweave::Binder*, bool) {
  cache_ = boost::make_shared<aps::CacheForOperationSelection>();
}

aps::PostProcessForSchedule* MinGapStrategyForPostSplit::clone() const {
  throw std::logic_error(
      "minGapProcessor cannot be copied: the operation selection holds its one cache, a copy's would never be read");
}

void MinGapStrategyForPostSplit::init(aps::ApsContext* context) {
  if (!context || !context->schedulingParameter || !context->schedulingParameter->sortStrategyForOperation) {
    throw std::invalid_argument(
        "minGapProcessor: the context has no scheduling parameter with a \"sortStrategyForOperation\" to share "
        "its cache with");
  }
  context->schedulingParameter->sortStrategyForOperation->cache = cache_;
  context_ = context;
}

kernel::ProcessStatus MinGapStrategyForPostSplit::process(const Parameter& parameter) {
  if (parameter.nestedAssign || !cache_) return kernel::Accepted;
  const aps::OperationSchedule& schedule = *parameter.splitted->getSchedule();
  const boost::shared_ptr<aps::Resource> resource = parameter.mainResource->resource();
  const std::vector<aps::WorkSchedule*> pieces = minGapRelevantPieces(schedule, *resource);
  // Without relevant pieces the placement's own block stands in for them; if that is empty too,
  // there is no begin to compare and the placement passes.
  if (pieces.empty() && !occupiesTime(&schedule)) return kernel::Accepted;
  const ptime wanted =
      pieces.empty() ? schedule.getTimeBlock()->getTimeBlock().beginTime() : pieces.front()->beginTime();

  // A calendar without slots and an empty plan leave the horizon alone.
  ptime earliest(boost::posix_time::not_a_date_time);
  if (context_ && context_->schedulingParameter) minGapRaise(earliest, context_->beginTime());
  if (!resource->availableTimes.empty()) minGapRaise(earliest, resource->availableTimes.beginTime());
  // A carried cleanup shuts out the plan's end even when it occupies no time, since the other
  // branch is tried only when none is carried.
  if (const boost::shared_ptr<aps::Schedule>& carried = schedule.getCarriedCleanup()) {
    if (occupiesTime(carried.get())) minGapRaise(earliest, carried->endTime());
  } else if (const boost::shared_ptr<aps::Solution>& plan = parameter.mainResource->getSolution()) {
    const boost::optional<ptime> end = plan->getSchedulesEnd();
    if (end) minGapRaise(earliest, *end);
  }

  // An operation just handed back out of the cache that now begins no later
  // than the time it waited for has had its wait.
  const boost::shared_ptr<aps::CacheForOperationSelection::CachedNode>& last = cache_->getLast();
  // An operation parked for 10:00 that comes back wanting 10:00 or earlier is not eligible and
  // passes; wanting 11:00, it may be parked again.
  const bool eligible = !last || last->operation != parameter.parentOperation.get() || last->time < wanted;
  const bool mayParkAgain = cache_->resetLast();
  if (!mayParkAgain || !eligible) return kernel::Accepted;

  // With an earliest time of 08:00 and a wanted begin of 10:00 the operation is parked under 10:00
  // and refused. With both at 10:00, or with no bound known, there is no gap to wait for.
  if (!earliest.is_special() && earliest < wanted) {
    cache_->cacheOperation(resource->resourceId, wanted, parameter.parentOperation.get());
    return kernel::Rejected;
  }
  const ptime end = pieces.empty() ? schedule.getTimeBlock()->getTimeBlock().endTime() : pieces.back()->endTime();
  cache_->notify(resource->resourceId, end);
  return kernel::Accepted;
}

}  // namespace algorithm
