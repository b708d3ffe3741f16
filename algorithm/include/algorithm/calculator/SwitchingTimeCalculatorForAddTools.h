#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "algorithm/calculator/DefaultSwitchingTimeCalculator.h"

namespace algorithm {

// The switching-time calculator of plants that describe switch-overs by
// conditions on the two work orders' specs ("union-spec" rows: accessories,
// disinfection, tools, special). A product switch-over, when the tables have
// one, is taken as it is; otherwise the union-spec answer is. Each entry is
// then raised, as a whole, to the answer of the added calculators when one
// of them takes longer, and reports the summary of its extra items
// ("changeTypes", "changeCategorys", lowest "priority") or JSON null.
//
// Union-spec rows combine by type: a special row stands alone; a
// disinfection row adds the accessories rows (accessories that share a
// change type count once, at the longest) and the winning tools row; a tools
// row alone stands alone; accessories alone say nothing. Allowed time
// ranges of the parts that add up are intersected.
//
// Wrapping the installed calculator is the usual use:
//   mgr.switchingTimeCalculator =
//       boost::make_shared<SwitchingTimeCalculatorForAddTools>(Calculators{mgr.switchingTimeCalculator});
// A null added calculator is refused at construction (std::invalid_argument
// naming its index), because every placement would otherwise crash on it.
// Const and stateless, so placement threads may ask at once; the added
// calculators must allow that too.
class SwitchingTimeCalculatorForAddTools : public DefaultSwitchingTimeCalculator {
 public:
  explicit SwitchingTimeCalculatorForAddTools(const Calculators& added);
  ~SwitchingTimeCalculatorForAddTools() override;

  boost::shared_ptr<aps::SwitchDur::Result> getSwitchTime(const Parameter& parameter) const override;
  // The union-spec switch-over; null without a work order on either side,
  // between two pieces of one parent operation, or when no row decides.
  boost::shared_ptr<aps::SwitchDur::Result> getSpecSwitch(const Parameter& parameter) const override;

  const Calculators& getAddedCalculators() const { return added_; }

  // The intersection of two lists of daily windows: each overlapping pair
  // (windows with the same begin always overlap, merely touching ones never)
  // gives the later begin to the earlier end. An absent list restricts
  // nothing, so the other list is returned as it is; a window with a
  // not-a-date-time bound overlaps nothing.
  static boost::shared_ptr<std::vector<aps::TimeRange>> genAllowedTimeRanges(
      const boost::shared_ptr<std::vector<aps::TimeRange>>& a, const boost::shared_ptr<std::vector<aps::TimeRange>>& b);

 private:
  Calculators added_;
};

}  // namespace algorithm
