/*
 * Lets a re-plan lead operations back to where they stood: one function records a placement on the
 * operation, the other makes the ranking that goes by such records. The record has to be taken
 * while the placement still stands, so before the operation is taken down.
 */
#include "module/plan/LastScheduledRanking.h"

#include <boost/make_shared.hpp>

#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/strategy/ResourceCompareStrategy.h"
#include "kernel/strategy/ScheduleComparator.h"

namespace algorithm {

boost::shared_ptr<aps::IScheduleComparator> lastScheduledRanking() {
  typedef aps::CompareWithWeight<aps::ResourceCompareStrategy, aps::IScheduleComparator> Weighted;
  const boost::shared_ptr<Weighted> ranking = boost::make_shared<Weighted>();
  ranking->strategies.push_back(aps::RegistersManager::createObj<boost::shared_ptr<aps::ResourceCompareStrategy>>(
      aps::RegistersKey::RESOURCE_COMPARE, R"({ "lastScheduled":{}})"));
  return ranking;
}

void rememberPlacement(aps::Operation& operation) {
  const boost::shared_ptr<aps::OperationSchedule>& schedule = operation.getSchedule();
  if (!schedule) return;
  // A fresh record replaces the earlier one whole, so resources from an older placement do not
  // linger in the set. Resources are kept by id, not by pointer.
  const boost::shared_ptr<aps::IOperation::LastScheduleInfo> last =
      boost::make_shared<aps::IOperation::LastScheduleInfo>();
  last->processStart = schedule->beginTime();
  last->processEnd = schedule->endTime();
  for (const aps::Resource* resource : schedule->getAssignedResources()) last->resourceIds.insert(resource->resourceId);
  operation.setLastScheduledInfo(last);
}

}  // namespace algorithm
