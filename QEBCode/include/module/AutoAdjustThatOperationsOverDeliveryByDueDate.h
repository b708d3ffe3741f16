#pragma once

#include <list>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/kernel/ApsContext.h"
#include "libkestrel/module/ModuleProcessor.h"

namespace objweave {
class Binder;
}

namespace aps {

class IScheduleComparator;
class Operation;
class ResourceCompareStrategy;
template <class Strategy, class Interface>
class CompareWithWeight;
class SchedulingParameter;

// "autoAdjustThatOperationsOverDeliveryByDueDate" and
// "autoAdjustThatOperationsSatisfyDeliveryByLatestEnd" (one class, two
// names): after a forward solve, re-places backwards the backlog operations
// that end more than 999 microseconds before the latest end their bounds and
// routing successors allow, together with their routing predecessors, so
// that work is done as late as the plan allows and stock is held for less
// time. The backward pass runs on a clone of the context with the resource
// comparator "lastScheduled" (or "sortStrategyForResource") and the assign
// strategy "EarliestAvailable"; the clone shares operations, plans and the
// operation-selection strategy object with the context, so the re-placements
// change the context's plan; the selection strategy plans backwards during
// the module and is given the context's direction back on every exit, so a
// later forward solve still places predecessors first.
//
// Order: an operation is re-placed only when none of its routing successors
// still waits, and among those the one that ends latest goes first, so a
// chain is re-placed from its end backwards. A re-placement that fails, or
// that would start any piece earlier than the operation began before, is
// undone exactly: the new pieces leave the plans and the old pieces and
// children come back. Every operation looked at (not locked, or a
// predecessor reached) is marked "complete" and gets a last-schedule record
// of its current end and resources, also when it does not move. The ids
// re-placed and refused are logged at INFO.
//
// Without an operation-selection strategy on the context's scheduling
// parameter the module cannot run: it throws std::runtime_error naming
// itself before it changes anything. A split child without a placement (or
// without its process piece) is passed over: it gives no time, no resource
// and is neither taken out nor put back; an operation without any placed
// child is no candidate. An operation with frozen work (a child that is a
// fixed schedule of its resource) is left alone, as a candidate and as a
// predecessor: frozen work stays where the input put it, while the
// predecessors before it are still looked at.
class AutoAdjustThatOperationsOverDeliveryByDueDate
    : public libkestrel::ModuleProcessor<ApsContext, ApsContext> {
 public:
  typedef CompareWithWeight<ResourceCompareStrategy, IScheduleComparator> ResourceComparator;

  // An operation chosen for re-placement with what restores it.
  struct OperationWrapper {
    boost::shared_ptr<Operation> operation;
    boost::posix_time::ptime endTime;    // latest end of its placed children
    boost::posix_time::ptime beginTime;  // earliest begin of its placed children
    std::vector<boost::shared_ptr<Operation>> subOperations;  // its children when chosen
  };
  typedef std::list<boost::shared_ptr<OperationWrapper>> Wrappers;

  AutoAdjustThatOperationsOverDeliveryByDueDate();
  ~AutoAdjustThatOperationsOverDeliveryByDueDate() override;

  // "sortStrategyForResource": {"strategies": [...]} from the "Resource
  // Compare Strategy" register; absent or null leaves it empty.
  void setBind(objweave::Binder* binder, bool decoding);
  void processSpec(ApsContext* context) override;

  // The comparator, "EarliestAvailable" and the reverse direction on `p`.
  void resetSchedulingParameter(SchedulingParameter& p) const;
  // The candidates and their predecessors, latest end first.
  Wrappers getNewAssignOperations(ApsContext* context) const;
  // Appends the routing predecessors of `operation`, deepest first.
  void recursionProcessPre(Operation* operation, Wrappers& wrappers) const;
  // Refreshes the operation's placed children and its last-schedule record;
  // the earliest begin of those children, none without any.
  boost::optional<boost::posix_time::ptime> processSubOperation(Operation* operation) const;
  void adjust(const Wrappers& wrappers, const SchedulingParameter& p) const;

  // Whether an operation whose placement ends at `end` may move towards
  // `latestEnd`: more than 999 microseconds apart, with the date-time
  // library's special values (not-a-date-time and +infinity count as far
  // apart, -infinity as not).
  static bool endsBeforeLatestEnd(const boost::posix_time::ptime& latestEnd, const boost::posix_time::ptime& end);

  boost::shared_ptr<ResourceComparator> sortStrategyForResource;
};

}  // namespace aps
