/*
 * Provides one shared manager, created on first use, whose destructor resets the switching time
 * calculator before the property calculator.
 */
#include "kernel/manager/CalculatorMgr.h"

namespace aps {

CalculatorMgr::CalculatorMgr() = default;

CalculatorMgr::~CalculatorMgr() {
  switchingTimeCalculator.reset();
  propertyCalculator.reset();
}

CalculatorMgr& CalculatorMgr::instance() {
  static CalculatorMgr manager;
  return manager;
}

}  // namespace aps
