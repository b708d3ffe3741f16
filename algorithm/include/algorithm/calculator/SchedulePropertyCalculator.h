#pragma once

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/calculator/PropertyCalculator.h"

namespace aps {
class CandidateResource;
class Operation;
class OperationSchedule;
}  // namespace aps

namespace algorithm {

// Decides how long the process, setup and cleanup pieces of a placement
// take. An operation's own fixed duration beats the candidate's rule (a
// fixed process duration under one second counts as none, as such values
// come from rounding, not from a planner); the main resource's duration
// logic then says whether the main candidate, the slowest tool or a mix of
// both sets the piece, so a tool that paces the work can lengthen it.
//
// Stateless, so the one instance the configuration loader installs serves
// every thread. A placement whose combination has no main candidate is left
// as it is; a candidate that is missing or lacks its operation-on-resource
// record or its resource is a data error, reported as std::runtime_error
// naming the operation rather than dereferenced.
class SchedulePropertyCalculator : public aps::PropertyCalculator {
 public:
  typedef boost::posix_time::time_duration time_duration;
  typedef boost::shared_ptr<aps::CandidateResource> Candidate;

  // Both take the parameter's schedule as an operation schedule
  // (std::bad_cast otherwise) and answer true. Buffers are not touched.
  bool calProcessDur(Parameter& parameter) const override;
  bool updateSwitchDur(Parameter& parameter) const override;

  // One operation on one candidate.
  time_duration getProcessDur(const aps::Operation& operation, Candidate candidate) const override;
  time_duration getSetupDur(const aps::Operation& operation, Candidate candidate) const override;
  time_duration getCleanupDur(const aps::Operation& operation, Candidate candidate) const override;

  // The combined duration over the schedule's main and tool candidates,
  // stored in the piece of that kind (created when missing); nothing
  // changes when the schedule's resources do not take the kind.
  void setProcessDur(aps::OperationSchedule& schedule) const;
  void setSetupDur(aps::OperationSchedule& schedule) const;
  void setCleanupDur(aps::OperationSchedule& schedule) const;

  // The change-over from `previous` to `next` on `candidate` when its
  // resource switches statically: previous's cleanup plus next's setup;
  // zero for any other switch logic.
  time_duration getSwitchDur(aps::OperationSchedule& previous, aps::OperationSchedule& next,
                             Candidate candidate) const;
};

}  // namespace algorithm
