#pragma once

#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "kernel/strategy/ResourceCompareStrategy.h"

namespace aps {

class Operation;

// Prefers the candidate that continues what the resource ran just before it
// (the same specification group, say), between two placements or between two
// operations. The base has no preference; customer plug-ins register the
// kinds that have one. As a resource compare strategy it only ever uses its
// own answer, so the shared settings keep their defaults and its "tags" are
// its own, not the shared tag filter.
class BestMatchWithPrevStrategy : public ResourceCompareStrategy {
 public:
  double doCompare(const ScheduleComparatorParameter& parameter) const override;
  double getCompareValue(const CompareParameter& parameter) const override;
  virtual int compare(const OperationSchedule* first, const OperationSchedule* second) const;
  virtual int compare(const Operation* first, const Operation* second) const;
  virtual void setBind(objweave::Binder* binder, bool decoding);

  std::set<std::string> tags;
};

// "bestMatchWithPrev": a list of best-match strategies from the "Continuous
// Strategy" register of which the first with a preference, or a veto,
// decides.
class BestMatchWithPrevStrategies : public BestMatchWithPrevStrategy {
 public:
  int compare(const OperationSchedule* first, const OperationSchedule* second) const override;
  int compare(const Operation* first, const Operation* second) const override;
  void setBind(objweave::Binder* binder, bool decoding) override;

  std::vector<boost::shared_ptr<BestMatchWithPrevStrategy>> strategies;
};

}  // namespace aps
