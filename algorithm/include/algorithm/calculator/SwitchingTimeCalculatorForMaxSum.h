#pragma once

#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/calculator/ISwitchingTimeCalculator.h"
#include "kernel/obj/SwitchDur.h"

namespace algorithm {

// Takes the switch-over between two neighbours as the larger of the product
// switch-over and the spec and tool switch-overs done one after the other:
// max(product, spec + tool), entry by entry, with the time library's sum of
// special values. A not-a-date-time sum leaves the product value in place
// (the opposite of the default calculator's fold), while a not-a-date-time
// product value stays.
//
// A lookup without a row counts as zero: the plastics loader asks while it
// pre-processes switch durations, when pairs often have no tools, and a
// missing part must not sink the answer. The answer carries durations only
// and is never null. Const and stateless, so threads may ask at once.
class SwitchingTimeCalculatorForMaxSum : public aps::ISwitchingTimeCalculator {
 public:
  SwitchingTimeCalculatorForMaxSum();
  ~SwitchingTimeCalculatorForMaxSum() override;

  boost::shared_ptr<aps::SwitchDur::Result> getSwitchTime(const Parameter& parameter) const override;

  // One entry: max(product, spec + tool).
  static boost::posix_time::time_duration maxOfSum(const boost::posix_time::time_duration& product,
                                                   const boost::posix_time::time_duration& spec,
                                                   const boost::posix_time::time_duration& tool);

 private:
  // Product id, spec, tool, in this order.
  std::vector<boost::shared_ptr<aps::ISwitchingTimeCalculator>> calculators_;
};

}  // namespace algorithm
