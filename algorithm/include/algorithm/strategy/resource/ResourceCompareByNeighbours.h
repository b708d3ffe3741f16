#pragma once

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/strategy/ResourceCompareStrategy.h"

namespace objweave {
class Binder;
}

namespace algorithm {

// Resource-selection rules that look at the work already planned around the
// candidate on its main resource: keeping a sale order or a product together
// saves switch-overs and handling, and keeping the staffing of a day level
// saves moving people. The candidate's place in the plan is found by
// bisection over the plan's own ordered entries (first entry that does not
// begin before it, ties by end); the entry at that place is passed over and
// the neighbours are the entry before it and the one after it. A candidate
// or a neighbour that lacks what a rule reads changes nothing: the rule
// keeps its neutral value.

// "sameOrderFirst": 2.0 less one for each neighbour of another sale order.
class ResourceCompareBySameOrder : public aps::ResourceCompareStrategy {
 public:
  double getCompareValue(const CompareParameter& parameter) const override;
};

// "sameProductFirst": how many neighbours make the same product (0 to 2);
// with "searchRangeOnResource", how many distinct operations of the same
// product lie within that range around the candidate instead.
class ResourceCompareBySameProduct : public aps::ResourceCompareStrategy {
 public:
  double getCompareValue(const CompareParameter& parameter) const override;
  void setBind(objweave::Binder* binder, bool decoding);

  boost::shared_ptr<boost::posix_time::time_duration> searchRangeOnResource;
};

// "establishmentBalance": 0.0 down to -3.0 as the candidate's staffing
// ("establishment") departs from the average of the work that ended on the
// resource earlier the same day (5 %, 10 %, 15 % steps). An average of zero
// cannot be compared and ranks last.
class ResourceCompareByEstablishmentBalance : public aps::ResourceCompareStrategy {
 public:
  double getCompareValue(const CompareParameter& parameter) const override;
};

}  // namespace algorithm
