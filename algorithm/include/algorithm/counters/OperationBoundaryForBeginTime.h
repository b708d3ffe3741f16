#pragma once

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>
#include <set>
#include <string>
#include <vector>

#include "kernel/strategy/ICounter.h"

namespace algorithm {

// Lets the process part of the concerned operations begin only inside
// given windows of the day, every day ("beginTimeRanges", both ends
// inclusive). A begin inside any window is admitted, overlapping windows
// included; a refused begin is answered with the whole gap of the windows'
// union around it, so the forward search resumes at the next window's
// begin and the backward search at the previous window's end, and no
// admitted time lies in between. A window whose begin is later than its
// end admits nothing. Keeps no placement state; a test costs a binary
// search over the union.
class OperationBoundaryForBeginTime : public kernel::ICounter {
 public:
  struct BeginTimeRange {
    boost::posix_time::time_duration timeBegin;
    boost::posix_time::time_duration timeEnd;  // "timeBegin" when absent
    void setBind(objweave::Binder* binder, bool decoding);
  };

  static const char* ClassName() { return "operationBoundaryForBeginTime"; }

  OperationBoundaryForBeginTime();
  ~OperationBoundaryForBeginTime() override;

  // Both answer isNeedBeginTime; nothing is recorded.
  bool increase(const aps::OperationSchedule* schedule, const Block& block) override;
  bool testIncrease(const aps::OperationSchedule* schedule, const Block& block) const override;
  bool decrease(const aps::OperationSchedule* schedule, const Block& block) override;
  bool testDecrease(const aps::OperationSchedule* schedule, const Block& block) const override;
  // The gap between the windows around the block's begin; not-a-date-time
  // bounds when the begin is admitted.
  utility::TimeSlot getIllegalTimeSlot(const aps::OperationSchedule* schedule, const Block& block) const override;
  // "beginTimeRanges" (required, not empty), "operationTags" (optional),
  // then the effective time.
  void setBind(objweave::Binder* binder, bool decoding) override;
  // Without "operationTags" every operation; with an empty list none.
  bool isWorkWithThis(const aps::Operation* operation) const override;

  // Whether the block's begin time of day is admitted; a schedule without a
  // process part always is.
  bool isNeedBeginTime(const aps::OperationSchedule* schedule, const Block& block) const;

  // Sorted by their end.
  const std::vector<BeginTimeRange>& getBeginTimeRanges() const { return beginTimeRanges; }
  const boost::shared_ptr<std::set<std::string>>& getOperationTags() const { return operationTags; }

 private:
  struct Window {
    boost::posix_time::time_duration begin;
    boost::posix_time::time_duration end;
  };
  // The first window of the union ending at or after `t`, or the end.
  std::vector<Window>::const_iterator windowFrom(const boost::posix_time::time_duration& t) const;
  bool admits(const boost::posix_time::time_duration& t) const;
  bool hasProcess(const aps::OperationSchedule* schedule) const;

  std::vector<BeginTimeRange> beginTimeRanges;
  boost::shared_ptr<std::set<std::string>> operationTags;
  // The union of the windows that admit a time, ascending and apart.
  std::vector<Window> windows;
};

}  // namespace algorithm
