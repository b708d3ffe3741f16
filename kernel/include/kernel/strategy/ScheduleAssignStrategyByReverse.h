#pragma once

#include <boost/optional.hpp>

#include "kernel/strategy/ScheduleAssignStrategy.h"

namespace aps {

// Latest placement of one operation schedule on one combination: the mirror
// of the forward placement, from a latest end and in the order cleanup,
// process, setup. Placed routing neighbours bound the process both ways:
// successors its latest end and begin, predecessors (frozen work, or work
// an earlier step placed) its earliest begin and end, each with the link
// type, the minimum gap and the transport time, as forwards. Where it is
// not the mirror: a setup or cleanup shorter than a second is not searched
// but takes a zero-length block at the edge of the process; a process that
// would begin before its root operation's earliest start or its
// predecessors' bound, or end before their end bound, has its latest end
// moved to the first block free from that start and is searched again; the
// dynamic attempts move past the previous neighbour.
//
// A placement whose process was not searched (no resource of the
// combination takes it) has no edge to put the short pieces on and answers
// "not placed". Nothing is committed here.
class ScheduleAssignStrategyByReverse : public ScheduleAssignStrategy {
 public:
  ~ScheduleAssignStrategyByReverse() override;

  bool assign(OperationSchedule* schedule, CandidateResources* candidates,
              const boost::posix_time::ptime& end) override;
  // `limit`, when present, is the earliest time the pieces may end at.
  bool assignByStatic(OperationSchedule* schedule, CandidateResources* candidates,
                      const boost::posix_time::ptime& end, const boost::optional<boost::posix_time::ptime>& limit);
  bool assignByDynamic(OperationSchedule* schedule, CandidateResources* candidates,
                       const boost::posix_time::ptime& end);
};

// Gives a setup or cleanup shorter than a second a zero-length block at the
// begin or end of the process; false, and nothing changed, when the process
// holds no block.
bool makeScheduleEffective(OperationSchedule* schedule);

}  // namespace aps
