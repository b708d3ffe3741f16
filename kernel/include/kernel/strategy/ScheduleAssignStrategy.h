#pragma once

#include <set>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/obj/Resource.h"
#include "kernel/obj/ScheduleTypeEnum.h"
#include "objweave/EnumHelper.h"

namespace aps {

class CandidateResource;
class CandidateResources;
class Operation;
class OperationSchedule;
class Schedule;
struct TimeRange;

// Places one operation schedule in time on one candidate combination: the
// forward kind from an earliest begin, the backward kind from a latest end.
// The base holds what both kinds decide alike: how long a setup or a cleanup
// takes next to a given neighbour (the resource's duration logic over the
// switch-over and the piece's own duration), how a switch-over is confined to
// the times of day its record allows (one more, dummy, tool resource in the
// combination) and how durations changed for one attempt are put back.
//
// Not configurable: the operation assign strategies create a kind directly
// by scheduling direction. The kinds hold no state, so one object serves any
// number of calls on any number of threads.
class ScheduleAssignStrategy {
 public:
  typedef std::set<objweave::EnumHelper<ScheduleTypeEnum>> ScheduleTypes;

  // Durations a placement attempt changed, with the values they had before.
  // Releasing the record gives every listed schedule its old duration back,
  // in the order listed; a strategy that keeps the new durations empties the
  // list first. Pooled (TBQ_SharedNew); the schedules are not owned.
  class DurAutoRollback {
   public:
    typedef std::pair<Schedule*, boost::posix_time::time_duration> Entry;

    DurAutoRollback() = default;
    ~DurAutoRollback();
    DurAutoRollback(const DurAutoRollback&) = delete;
    DurAutoRollback& operator=(const DurAutoRollback&) = delete;

    std::vector<Entry> entries;
  };

  virtual ~ScheduleAssignStrategy();

  // Searches from `time` (earliest begin forwards, latest end backwards);
  // true when every searched piece received a block. Never throws for a
  // placement that finds no time.
  virtual bool assign(OperationSchedule* schedule, CandidateResources* candidates,
                      const boost::posix_time::ptime& time) = 0;

  // The duration of a setup or cleanup piece next to `neighbour` (null when
  // there is none): zero between two operations making the same product when
  // the switch table says so, zero for a counted clean-in-place between two
  // pieces of one split operation (whose extra is then cleared), otherwise
  // the switch-over combined with the piece's static duration by `logic`.
  static boost::posix_time::time_duration calDurWithLogic(const boost::posix_time::time_duration& switchDur,
                                                          const Schedule* schedule, Resource::DurationLogic logic,
                                                          bool noSwitchIfSameProduct, const Operation* neighbour);

  // Appends to `tools` a dummy candidate that works only inside `ranges` and
  // takes only `types`, so the next search of such a piece stays inside
  // them. Nothing changes, and the answer is false, without ranges.
  static bool appendDummyResource(Operation* op, std::vector<boost::shared_ptr<CandidateResource>>& tools,
                                  boost::shared_ptr<std::vector<TimeRange>> ranges, ScheduleTypes types);
};

}  // namespace aps
