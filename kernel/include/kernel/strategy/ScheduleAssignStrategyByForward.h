#pragma once

#include <functional>

#include <boost/optional.hpp>

#include "kernel/obj/SwitchDur.h"
#include "kernel/strategy/ScheduleAssignStrategy.h"

namespace aps {

// Earliest placement of one operation schedule on one combination: setup,
// process and cleanup one after the other from a given time, each on the
// time free on all of the resources that take it.
//
// The static placement keeps every piece's duration. When a piece cannot
// begin where the previous one ended, the earlier pieces are pulled up to it
// (each must end exactly where the next begins); when they cannot be, the
// search restarts half the gap later instead of stepping through the gap.
//
// The dynamic placement, for main resources whose switch-overs depend on
// the neighbours, looks for the process time first, asks the switch table
// for the neighbours there, rebuilds their switch pieces for the new
// neighbour, sizes its own setup and cleanup, and places statically inside
// the gap; a failed attempt moves past the next neighbour. Every failed
// attempt leaves durations, extras, timelines and the combination as they
// were before it.
//
// Nothing is committed here: the caller decides which placement to keep.
class ScheduleAssignStrategyByForward : public ScheduleAssignStrategy {
 public:
  ~ScheduleAssignStrategyByForward() override;

  bool assign(OperationSchedule* schedule, CandidateResources* candidates,
              const boost::posix_time::ptime& begin) override;
  // `limit`, when present, is the latest time at which the last piece may end.
  bool assignByStatic(OperationSchedule* schedule, CandidateResources* candidates,
                      const boost::posix_time::ptime& begin, const boost::optional<boost::posix_time::ptime>& limit);
  bool assignByDynamic(OperationSchedule* schedule, CandidateResources* candidates,
                       const boost::posix_time::ptime& begin);

  // The dynamic sizing for a strategy that chooses the times itself (work
  // placed at a given begin): whether the combination's main resource sizes
  // its switch-overs by the neighbours, the switch-over information around
  // a process window [begin, end] there, and one attempt beside those
  // neighbours. The attempt rebuilds the neighbours' switch pieces, sizes
  // the schedule's own setup and cleanup and calls `place`; what `place`
  // then searches sees the new durations and pieces. When `place` answers
  // true all of it stays (the rebuilt pieces carried by the schedule);
  // otherwise, or when a neighbour's piece cannot be rebuilt, all of it is
  // put back and the answer is false.
  static bool sizesByNeighbours(const CandidateResources& candidates);
  static SwitchDur::NeighborSchedule neighboursOf(OperationSchedule& schedule, const CandidateResources& candidates,
                                                  const boost::posix_time::ptime& begin,
                                                  const boost::posix_time::ptime& end);
  static bool placeBeside(OperationSchedule& schedule, CandidateResources& candidates,
                          const SwitchDur::NeighborSchedule& neighbours, const std::function<bool()>& place);
};

}  // namespace aps
