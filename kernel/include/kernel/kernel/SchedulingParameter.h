#pragma once

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/kernel/ApsObject.h"
#include "kernel/kernel/DirectionEnum.h"

namespace objweave {
class Binder;
}

namespace aps {

class DefaultOperationSelectStrategy;
class IScheduleComparator;
class OperationAssignStrategy;

// What every placement of a run shares: the planning horizon, the planning
// direction and the three strategies that order the backlog, rank the
// candidate placements of an operation and choose the time of a placement.
//
// A copy has its own horizon but shares the strategies and the direction
// object with the parameter it was copied from: a what-if pass on a cloned
// context may move its horizon freely, while a direction change re-
// initialises strategies that both contexts use. The direction is held by a
// shared value that the strategies keep, so they always plan the way the
// parameter currently says.
class SchedulingParameter : public ApsObject {
 public:
  SchedulingParameter();
  SchedulingParameter(const SchedulingParameter&) = default;
  SchedulingParameter& operator=(const SchedulingParameter&) = default;
  ~SchedulingParameter() override;

  // Hands the last best-match-with-previous strategy of a weighted resource
  // sort strategy's list to the operation selection strategy; without one
  // the selection keeps its own. The context is not read.
  void init(ApsContext* context) override;
  // Reads "sortStrategyForResource", "sortStrategyForOperation",
  // "assignStrategyForOperation", "beginTime", "endTime" and
  // "scheduleDirection" (absent: "Positive"). A binding that leaves the
  // parameter without an assign strategy is an error of the key
  // "assignStrategyForOperation": nothing could be placed with it.
  virtual void setBind(objweave::Binder* binder, bool decoding);

  // A new shared direction, handed to the selection strategy and then to the
  // assign strategy; a strategy that is not installed yet is skipped (whoever
  // installs one later sets the direction again).
  void setDirection(DirectionEnum::Type direction);
  // Takes (shares) the other's selection and resource sort strategies where
  // this one has none.
  void merge(SchedulingParameter& other);

  boost::shared_ptr<DefaultOperationSelectStrategy> sortStrategyForOperation;
  boost::shared_ptr<IScheduleComparator> sortStrategyForResource;
  boost::shared_ptr<OperationAssignStrategy> assignStrategyForOperation;
  boost::posix_time::ptime beginTime;
  boost::posix_time::ptime endTime;
  boost::shared_ptr<DirectionEnum::Type> scheduleDirection;

 private:
  void handDirectionToStrategies();
};

}  // namespace aps
