#pragma once

#include <set>
#include <string>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>

#include "objweave/Object.h"

namespace objweave {
class Binder;
}

namespace aps {

class OperationSchedule;
struct ScheduleComparatorParameter;

// Compares two candidate placements by one property (an end time, a
// switch-over, a priority): positive when the first is better, negative when
// the second is, zero for no preference. The base applies the settings every
// such strategy shares around the one value a kind computes: the direction,
// a begin-time tolerance inside (or outside) of which candidates count as
// equal, a due-date filter and a tag filter.
//
// Comparing never throws on data. A candidate without a main candidate bound
// to a resource gives no preference; so does the due-date filter when the
// first candidate's operation has no work order (the filter then compares by
// value, as if it were not set).
class ResourceCompareStrategy : public objweave::Object {
 public:
  // The direction, "ASC" (larger values win) or "DESC" (smaller values win).
  enum Type { ASC = 0, DESC = 1 };
  static const char* enum_str_info[];
  static constexpr int enum_str_info_len = 2;

  struct CompareParameter {
    const OperationSchedule* schedule = nullptr;
  };

  ~ResourceCompareStrategy() override;

  virtual double doCompare(const ScheduleComparatorParameter& parameter) const;
  virtual double getCompareValue(const CompareParameter& parameter) const = 0;

  double getValue(const CompareParameter& parameter) const;
  double comp(const ScheduleComparatorParameter& parameter) const;
  void setBind(objweave::Binder* binder, bool decoding);

  Type rule = ASC;
  boost::shared_ptr<boost::posix_time::time_duration> toleranceDur;
  double weight = 1.0;
  boost::shared_ptr<std::set<std::string>> tags;
  bool equalWithinTolerance = false;
  boost::shared_ptr<bool> overDueDate;
};

}  // namespace aps
