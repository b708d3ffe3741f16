#pragma once

#include <utility>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>

namespace aps {

class CandidateResource;
class Operation;
class Schedule;

// Sizes the pieces of an operation schedule: the placement asks it, when it
// is initialised, to create and size its process piece (calProcessDur) and
// then its setup and cleanup pieces (updateSwitchDur), and asks it for the
// setup and cleanup durations an operation takes on a candidate. The kernel
// fixes only the questions; this base answers them with nothing (true, zero
// durations) and the configured calculator of the algorithm library is held
// by the process-wide CalculatorMgr. The order of the virtual operations is
// part of the contract with implementations; the destructor comes last so
// that it does not disturb that order.
class PropertyCalculator {
 public:
  // What a calculation is asked about: the schedule (an operation schedule
  // for the configured calculator), a time point and a free shared object.
  struct Parameter {
    Schedule* schedule = nullptr;
    boost::posix_time::ptime time;
    boost::shared_ptr<void> extra;

    Parameter() = default;
    Parameter(Schedule* s, const boost::posix_time::ptime& t, boost::shared_ptr<void> e)
        : schedule(s), time(t), extra(std::move(e)) {}
  };

  PropertyCalculator() = default;
  PropertyCalculator(const PropertyCalculator&) = default;
  PropertyCalculator& operator=(const PropertyCalculator&) = default;

  virtual bool calProcessDur(Parameter& parameter) const;
  virtual bool updateSwitchDur(Parameter& parameter) const;
  virtual boost::posix_time::time_duration getProcessDur(const Operation& operation,
                                                         boost::shared_ptr<CandidateResource> candidate) const;
  virtual boost::posix_time::time_duration getSetupDur(const Operation& operation,
                                                       boost::shared_ptr<CandidateResource> candidate) const;
  virtual boost::posix_time::time_duration getCleanupDur(const Operation& operation,
                                                         boost::shared_ptr<CandidateResource> candidate) const;
  virtual ~PropertyCalculator();
};

}  // namespace aps
