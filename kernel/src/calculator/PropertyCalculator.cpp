/*
 * Supplies the neutral defaults of a duration calculator: the two calculating steps leave the
 * parameter untouched and report true, and the three queries return a zero duration.
 */
#include "kernel/calculator/PropertyCalculator.h"

namespace aps {

PropertyCalculator::~PropertyCalculator() = default;

bool PropertyCalculator::calProcessDur(Parameter&) const { return true; }

bool PropertyCalculator::updateSwitchDur(Parameter&) const { return true; }

// The candidate is ignored, so a null pointer is harmless here; the same holds for the setup and
// cleanup queries below.
boost::posix_time::time_duration PropertyCalculator::getProcessDur(const Operation&,
                                                                   boost::shared_ptr<CandidateResource>) const {
  return boost::posix_time::time_duration(0, 0, 0);
}

boost::posix_time::time_duration PropertyCalculator::getSetupDur(const Operation&,
                                                                 boost::shared_ptr<CandidateResource>) const {
  return boost::posix_time::time_duration(0, 0, 0);
}

boost::posix_time::time_duration PropertyCalculator::getCleanupDur(const Operation&,
                                                                   boost::shared_ptr<CandidateResource>) const {
  return boost::posix_time::time_duration(0, 0, 0);
}

}  // namespace aps
