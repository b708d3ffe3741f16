/*
 * Builds two composite switching time calculators, both a DefaultSwitchingTimeCalculator around
 * two parts. For product pairs the parts are product id and then spec; for placement they are
 * product and then tool. Each call creates new objects, so a caller owns its result and can
 * replace it without touching an earlier one.
 */
#include "algorithm/module/DataLoaderForQEB.h"

#include <boost/make_shared.hpp>

#include "algorithm/calculator/DefaultSwitchingTimeCalculator.h"
#include "algorithm/calculator/SwitchingTimeCalculatorForProduct.h"
#include "algorithm/calculator/SwitchingTimeCalculatorForProductId.h"
#include "algorithm/calculator/SwitchingTimeCalculatorForSpec.h"
#include "algorithm/calculator/SwitchingTimeCalculatorForTool.h"

namespace algorithm {

boost::shared_ptr<aps::ISwitchingTimeCalculator> DataLoaderForQEB::makePairCalculator() const {
  return boost::make_shared<DefaultSwitchingTimeCalculator>(DefaultSwitchingTimeCalculator::Calculators{
      boost::make_shared<SwitchingTimeCalculatorForProductId>(), boost::make_shared<SwitchingTimeCalculatorForSpec>()});
}

boost::shared_ptr<aps::ISwitchingTimeCalculator> DataLoaderForQEB::makePlacementCalculator() const {
  return boost::make_shared<DefaultSwitchingTimeCalculator>(DefaultSwitchingTimeCalculator::Calculators{
      boost::make_shared<SwitchingTimeCalculatorForProduct>(), boost::make_shared<SwitchingTimeCalculatorForTool>()});
}

}  // namespace algorithm
