#pragma once

#include <boost/shared_ptr.hpp>

#include "kernel/calculator/ISwitchingTimeCalculator.h"
#include "kernel/obj/SwitchDur.h"

namespace algorithm {

// Answers a product switch-over from the pairs a loader worked out in
// advance: the resource's product switch list, sorted by product identity,
// is searched for the work-order products of the two neighbours. A plant
// whose switch-overs depend on products alone thus pays for the rule tables
// once per pair instead of once per placement. A pair that is not listed
// (the same product twice included) gets an empty answer, which a composite
// calculator counts as no contribution. Only reads the lists, so placement
// threads may ask at once.
class SwitchingTimeCalculatorForProduct : public aps::ISwitchingTimeCalculator {
 public:
  ~SwitchingTimeCalculatorForProduct() override;

  boost::shared_ptr<aps::SwitchDur::Result> getSwitchTime(const Parameter& parameter) const override;
};

}  // namespace algorithm
