#pragma once

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "kernel/strategy/ResourceCompareStrategy.h"

namespace algorithm {

// Resource-selection rules that prefer the candidate whose work (or whose
// resource's plan) is done earlier. A larger value ranks first, so each
// turns a time into the whole seconds it lies before a fixed reference
// instant; the reference is the same for both candidates of a comparison
// and so only shifts the values, and whole seconds let times within the
// same second tie. An empty plan has nothing that ends, so it gets the
// largest finite value and ranks first.

// "earliestAvailable": the candidate's begin, measured against a reference
// a hundred years after the local time the rule was made. A placement
// without an operation is measured by where its resource's plan ends.
class ResourceCompareByEarliestAvailable : public aps::ResourceCompareStrategy {
 public:
  // Reads the local clock; the date-time library's error when it cannot.
  ResourceCompareByEarliestAvailable();
  double getCompareValue(const CompareParameter& parameter) const override;

  boost::posix_time::ptime reference;
};

// "compareByEndTime": the end of the candidate's process piece, without
// the setup before and the cleanup after it, against 9999-01-01. A
// candidate without a process piece ranks last (lowest finite value).
class ResourceCompareByEndTime : public aps::ResourceCompareStrategy {
 public:
  ResourceCompareByEndTime();
  double getCompareValue(const CompareParameter& parameter) const override;

  boost::posix_time::ptime reference;
};

// "earliestEndForAssignedSchedules": where the plan of the candidate's main
// resource ends now, against 1970-01-01: the resource that frees up first
// ranks first, whatever the candidate itself does.
class ResourceCompareByEarlistForAssignedSchedules : public aps::ResourceCompareStrategy {
 public:
  double getCompareValue(const CompareParameter& parameter) const override;
};

}  // namespace algorithm
