#include "module/plan/LastScheduledRanking.h"

#include <boost/make_shared.hpp>

#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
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

}  // namespace algorithm
