#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "kernel/calculator/ISwitchingTimeCalculator.h"
#include "kernel/obj/SwitchDur.h"

namespace algorithm {

class SwitchingTimeCalculatorForProductId;
class SwitchingTimeCalculatorForTool;

// The standard switching-time calculator: asks an ordered list of
// sub-calculators (by default product id, spec, tool) and folds their
// answers entry by entry. Durations fold by the larger value under the time
// library's order of special values, except that a not-a-date-time answer
// replaces whatever came before and is replaced by any later answer, and
// negative infinity never displaces a finite value. Allowed time ranges and
// extra items are those of the last sub-calculator that answered, even when
// an earlier one gave the longer duration. The fold starts at zero, so the
// answer is never null and never negative-finite.
//
// The list is fixed at construction and shared, never cloned; a null entry
// is refused there (std::invalid_argument) because the kernel relies on a
// non-null answer. Nothing is cached and nothing is locked: the one
// installed instance is asked from several placement threads at once.
//
// getProductSwitch, getToolSwitch and getSpecSwitch are the single lookups
// a derived calculator builds on; getSwitchTime of this class does not use
// them. The product lookup keeps its own per-thread probe, and the spec
// lookup pairs the work orders' specs rather than the operations'.
class DefaultSwitchingTimeCalculator : public aps::ISwitchingTimeCalculator {
 public:
  typedef std::vector<boost::shared_ptr<aps::ISwitchingTimeCalculator>> Calculators;

  DefaultSwitchingTimeCalculator();
  explicit DefaultSwitchingTimeCalculator(Calculators calculators);
  ~DefaultSwitchingTimeCalculator() override;

  boost::shared_ptr<aps::SwitchDur::Result> getSwitchTime(const Parameter& parameter) const override;
  virtual boost::shared_ptr<aps::SwitchDur::Result> getProductSwitch(const Parameter& parameter) const;
  virtual boost::shared_ptr<aps::SwitchDur::Result> getToolSwitch(const Parameter& parameter) const;
  virtual boost::shared_ptr<aps::SwitchDur::Result> getSpecSwitch(const Parameter& parameter) const;

  const Calculators& getCalculators() const { return calculators_; }

  // One step of the fold: `running` after a sub-calculator answered `answer`.
  static boost::posix_time::time_duration combine(const boost::posix_time::time_duration& running,
                                                  const boost::posix_time::time_duration& answer);

 private:
  Calculators calculators_;
  boost::shared_ptr<SwitchingTimeCalculatorForProductId> productLookup_;
  boost::shared_ptr<SwitchingTimeCalculatorForTool> toolLookup_;
};

}  // namespace algorithm
