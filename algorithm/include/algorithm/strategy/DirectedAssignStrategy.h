#pragma once

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/kernel/DirectionEnum.h"
#include "kernel/strategy/OperationAssignStrategy.h"

namespace aps {
class CandidateResources;
class OperationSchedule;
class ScheduleAssignStrategy;
}  // namespace aps

namespace algorithm {

// What the searching assign strategies share: the planning direction, shared
// with the scheduling parameter, and the kernel search (forward or reverse)
// that `init` picks for it. Each kind only decides the reference time.
//
// The direction can change behind the strategy's back; the search then
// follows the direction read at the call rather than the one `init` saw, so
// a reference time meant as a latest end is never searched forwards. The
// searches are stateless: `assign` is re-entrant and one object may serve
// many threads.
class DirectedAssignStrategy : public aps::OperationAssignStrategy {
 public:
  // The strategy binds no key.
  void setBind(objweave::Binder* binder, bool decoding) override;
  void init(boost::shared_ptr<aps::DirectionEnum::Type> direction) override;

 protected:
  // True for forward planning; an empty direction is a programming error.
  bool isForward() const;
  // Places `schedule` from `time` in the direction read now. Forwards, a
  // placement that would end after `windowEnd` (the request's latest end,
  // the planning horizon's end for a solver) is no placement: work beyond
  // the horizon stays unplaced with the caller's failure reason. A bound
  // that is not a date (a caller without a window) bounds nothing.
  bool search(aps::OperationSchedule* schedule, aps::CandidateResources* candidates,
              const boost::posix_time::ptime& time, const boost::posix_time::ptime& windowEnd) const;

 private:
  boost::shared_ptr<aps::DirectionEnum::Type> direction_;
  boost::shared_ptr<aps::ScheduleAssignStrategy> search_;
  bool searchForward_ = true;
};

}  // namespace algorithm
