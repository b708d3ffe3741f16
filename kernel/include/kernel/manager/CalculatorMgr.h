#pragma once

#include <boost/shared_ptr.hpp>

namespace aps {

class ISwitchingTimeCalculator;
class PropertyCalculator;

// Holds the two calculators every placement consults: the schedule property
// calculator (durations of an operation schedule) and the switching-time
// calculator (switch-over between neighbours). They are process-wide because
// operation schedules and switch-over tables reach them without a context.
// The configuration loader sets both, data loaders may replace the switching
// one; that happens on the pipeline thread while no placement runs. Both stay
// empty until then, and callers must test them. The one object lives in the
// kernel library (instance() is defined there), so every deliverable and
// plug-in reaches the same one.
class CalculatorMgr {
 public:
  CalculatorMgr();
  // Releases the switching-time calculator first, the reverse of the order
  // in which configuration sets them.
  ~CalculatorMgr();

  CalculatorMgr(const CalculatorMgr&) = delete;
  CalculatorMgr& operator=(const CalculatorMgr&) = delete;

  static CalculatorMgr& instance();

  boost::shared_ptr<PropertyCalculator> propertyCalculator;
  boost::shared_ptr<ISwitchingTimeCalculator> switchingTimeCalculator;
};

}  // namespace aps
