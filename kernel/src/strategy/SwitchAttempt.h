#pragma once

#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>
#include <json/value.h>

#include "kernel/obj/Resource.h"
#include "kernel/obj/SwitchDur.h"
#include "kernel/strategy/ScheduleAssignStrategy.h"

namespace aps {

class CandidateResource;
class CandidateResources;
class OperationSchedule;
class WorkSchedule;

namespace placement {

// How far a static search restarts after a gap it could not close: half the
// gap in whole seconds, a minute when that is under a second.
boost::posix_time::time_duration restartStep(const boost::posix_time::time_duration& gap);

// One attempt of a dynamic placement between two neighbours: sizes the
// placement's own setup and cleanup for them, confines them to the times the
// switch-over records allow and takes over the records' extras. Unless the
// attempt is kept, its end puts back every duration, extra and tool
// candidate it changed, so a failed attempt leaves the placement and its
// combination exactly as they were.
class SwitchAttempt {
 public:
  // `withSetup` / `withCleanup`: whether a resource of the combination takes
  // that piece; `prevRebuilt` / `nextRebuilt`: whether the neighbour's
  // switch piece on that side was rebuilt.
  SwitchAttempt(OperationSchedule& schedule, CandidateResources& candidates,
                const SwitchDur::NeighborSchedule& neighbours, Resource::DurationLogic logic,
                bool noSwitchIfSameProduct, bool withSetup, bool withCleanup, bool prevRebuilt, bool nextRebuilt);
  ~SwitchAttempt();
  SwitchAttempt(const SwitchAttempt&) = delete;
  SwitchAttempt& operator=(const SwitchAttempt&) = delete;

  // The new durations, extras and dummy resources stay.
  void keep();

 private:
  CandidateResources& candidates_;
  WorkSchedule* setup_;
  WorkSchedule* cleanup_;
  Json::Value setupExtra_;
  Json::Value cleanupExtra_;
  boost::shared_ptr<CandidateResource> main_;
  std::vector<boost::shared_ptr<CandidateResource>> tools_;
  boost::shared_ptr<ScheduleAssignStrategy::DurAutoRollback> durations_;
  bool kept_ = false;
};

}  // namespace placement
}  // namespace aps
