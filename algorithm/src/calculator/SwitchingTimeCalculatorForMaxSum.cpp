/*
 * Takes as changeover time the larger of two figures: the product time, or the spec and tool times
 * added together. getSwitchTime puts the same parameter to three calculators, counts a missing
 * answer as zero, and applies maxOfSum separately to the first and second halves of the answers.
 * The caller gets a result object even when none of the calculators had an answer.
 */
#include "algorithm/calculator/SwitchingTimeCalculatorForMaxSum.h"

#include <boost/make_shared.hpp>

#include "algorithm/calculator/SwitchingTimeCalculatorForProductId.h"
#include "algorithm/calculator/SwitchingTimeCalculatorForSpec.h"
#include "algorithm/calculator/SwitchingTimeCalculatorForTool.h"

namespace algorithm {

namespace {

typedef aps::SwitchDur::Result Result;

// Kept at namespace scope because prevOf and nextOf return references to it; a local zero would be
// gone before maxOfSum reads it.
const boost::posix_time::time_duration ZERO(0, 0, 0);

const boost::posix_time::time_duration& prevOf(const boost::shared_ptr<Result>& answer) {
  return answer ? answer->first.dur : ZERO;
}

const boost::posix_time::time_duration& nextOf(const boost::shared_ptr<Result>& answer) {
  return answer ? answer->second.dur : ZERO;
}

}  // namespace

// getSwitchTime reads these by position, so the order must stay product, spec, tool.
SwitchingTimeCalculatorForMaxSum::SwitchingTimeCalculatorForMaxSum()
    : calculators_{boost::make_shared<SwitchingTimeCalculatorForProductId>(),
                   boost::make_shared<SwitchingTimeCalculatorForSpec>(),
                   boost::make_shared<SwitchingTimeCalculatorForTool>()} {}

SwitchingTimeCalculatorForMaxSum::~SwitchingTimeCalculatorForMaxSum() = default;

boost::posix_time::time_duration SwitchingTimeCalculatorForMaxSum::maxOfSum(
    const boost::posix_time::time_duration& product, const boost::posix_time::time_duration& spec,
    const boost::posix_time::time_duration& tool) {
  // The time library's sum already gives not-a-date-time for a
  // not-a-date-time part and for opposite infinities; its order is never
  // true against not-a-date-time, so such a sum leaves the product value.
  const boost::posix_time::time_duration sum = spec + tool;
  // Product 30 min against spec 10 min plus tool 15 min gives 30 min; with tool 25 min the sum of
  // 35 min wins.
  return product < sum ? sum : product;
}

boost::shared_ptr<Result> SwitchingTimeCalculatorForMaxSum::getSwitchTime(const Parameter& parameter) const {
  const boost::shared_ptr<Result> product = calculators_[0]->getSwitchTime(parameter);
  const boost::shared_ptr<Result> spec = calculators_[1]->getSwitchTime(parameter);
  const boost::shared_ptr<Result> tool = calculators_[2]->getSwitchTime(parameter);
  auto result = boost::make_shared<Result>();
  result->first = Result::Switch(maxOfSum(prevOf(product), prevOf(spec), prevOf(tool)), nullptr, nullptr);
  result->second = Result::Switch(maxOfSum(nextOf(product), nextOf(spec), nextOf(tool)), nullptr, nullptr);
  return result;
}

}  // namespace algorithm
