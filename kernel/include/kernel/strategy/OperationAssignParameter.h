#pragma once

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/shared_ptr.hpp>

namespace aps {

class CandidateResources;
class Schedule;

// What an operation assign strategy is asked to place: one candidate
// schedule on its combination, inside a window. The strategy writes the time
// it finds into the schedule; the parameter owns nothing but the combination
// it shares with the schedule. The two extra bounds are only carried.
// `reported` marks work the shop floor reported: its times are facts that a
// strategy writes as they are; any other request places work that still
// waits for its release and keeps the calendars.
class OperationAssignParameter {
 public:
  OperationAssignParameter() = default;
  OperationAssignParameter(const boost::posix_time::ptime& begin, const boost::posix_time::ptime& end,
                           Schedule* candidate, boost::shared_ptr<CandidateResources> combination,
                           const boost::posix_time::ptime& extraBeginTime = boost::posix_time::ptime(),
                           const boost::posix_time::ptime& extraEndTime = boost::posix_time::ptime())
      : beginTime(begin),
        endTime(end),
        schedule(candidate),
        candidateResources(std::move(combination)),
        extraBegin(extraBeginTime),
        extraEnd(extraEndTime) {}

  boost::posix_time::ptime beginTime;
  boost::posix_time::ptime endTime;
  Schedule* schedule = nullptr;
  boost::shared_ptr<CandidateResources> candidateResources;
  boost::posix_time::ptime extraBegin;
  boost::posix_time::ptime extraEnd;
  bool reported = false;
};

}  // namespace aps
