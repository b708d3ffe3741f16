/*
 * Works out the changeover between two neighbouring schedules by asking a list of sub-calculators
 * in turn and folding their answers into one. The previous and the next side are folded apart from
 * each other. Durations come from the fold, while allowed ranges and extras come from the last
 * calculator that answered. The product, tool and spec lookups go round the list, so they answer
 * the same whatever list the object was built with.
 */
#include "algorithm/calculator/DefaultSwitchingTimeCalculator.h"

#include <stdexcept>
#include <string>
#include <utility>

#include <boost/make_shared.hpp>

#include "algorithm/calculator/SwitchingTimeCalculatorForProductId.h"
#include "algorithm/calculator/SwitchingTimeCalculatorForSpec.h"
#include "algorithm/calculator/SwitchingTimeCalculatorForTool.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/WorkOrder.h"

namespace algorithm {

namespace {

const aps::WorkOrder* workOrderOf(const aps::Schedule* schedule) {
  const aps::Operation* operation = schedule ? schedule->getOperation() : nullptr;
  return operation ? operation->getWorkOrder().get() : nullptr;
}

}  // namespace

DefaultSwitchingTimeCalculator::DefaultSwitchingTimeCalculator()
    : DefaultSwitchingTimeCalculator(Calculators{boost::make_shared<SwitchingTimeCalculatorForProductId>(),
                                                 boost::make_shared<SwitchingTimeCalculatorForSpec>(),
                                                 boost::make_shared<SwitchingTimeCalculatorForTool>()}) {}

DefaultSwitchingTimeCalculator::DefaultSwitchingTimeCalculator(Calculators calculators)
    : calculators_(std::move(calculators)),
      productLookup_(boost::make_shared<SwitchingTimeCalculatorForProductId>()),
      toolLookup_(boost::make_shared<SwitchingTimeCalculatorForTool>()) {
  // A null entry would be dereferenced in getSwitchTime, which tests the answers but not the
  // calculators.
  for (std::size_t i = 0; i < calculators_.size(); ++i) {
    if (!calculators_[i]) {
      throw std::invalid_argument("DefaultSwitchingTimeCalculator: sub-calculator " + std::to_string(i) +
                                  " of the list is null");
    }
  }
}

DefaultSwitchingTimeCalculator::~DefaultSwitchingTimeCalculator() = default;

// Starting from zero, answers of 10, 25 and 15 minutes fold to 25. Not-a-date-time does not stick:
// a running value of that kind is replaced by whatever the next answer is. Past that row, positive
// infinity beats the other value and negative infinity gives way to it.
boost::posix_time::time_duration DefaultSwitchingTimeCalculator::combine(
    const boost::posix_time::time_duration& running, const boost::posix_time::time_duration& answer) {
  // The rows of the fold in the order they apply; the first that fits wins.
  if (answer.is_not_a_date_time() || running.is_not_a_date_time()) return answer;
  if (running.is_pos_infinity()) return running;
  if (answer.is_pos_infinity()) return answer;
  if (answer.is_neg_infinity()) return running;
  if (running.is_neg_infinity()) return answer;
  return answer < running ? running : answer;
}

boost::shared_ptr<aps::SwitchDur::Result> DefaultSwitchingTimeCalculator::getSwitchTime(
    const Parameter& parameter) const {
  typedef aps::SwitchDur::Result::Switch Switch;
  boost::posix_time::time_duration prevDur(0, 0, 0);
  boost::posix_time::time_duration nextDur(0, 0, 0);
  const Switch* prevLists = nullptr;
  const Switch* nextLists = nullptr;
  // Answers are kept alive until the result is built, since the lists are
  // taken from the last one.
  boost::shared_ptr<aps::SwitchDur::Result> last;
  for (const boost::shared_ptr<aps::ISwitchingTimeCalculator>& calculator : calculators_) {
    boost::shared_ptr<aps::SwitchDur::Result> answer = calculator->getSwitchTime(parameter);
    if (!answer) continue;
    prevDur = combine(prevDur, answer->first.dur);
    nextDur = combine(nextDur, answer->second.dur);
    // The durations are read before the move empties the answer. The lists follow the last answer
    // even when its duration lost or its lists are null: 30 minutes with ranges, then 10 without,
    // gives 30 without ranges.
    last = std::move(answer);
    prevLists = &last->first;
    nextLists = &last->second;
  }
  auto result = boost::make_shared<aps::SwitchDur::Result>();
  // With no answer at all the result is still not null: both sides are zero long and carry no
  // lists.
  result->first = prevLists ? Switch(prevDur, prevLists->allowedTimeRanges, prevLists->extra)
                            : Switch(prevDur, nullptr, nullptr);
  result->second = nextLists ? Switch(nextDur, nextLists->allowedTimeRanges, nextLists->extra)
                             : Switch(nextDur, nullptr, nullptr);
  return result;
}

boost::shared_ptr<aps::SwitchDur::Result> DefaultSwitchingTimeCalculator::getProductSwitch(
    const Parameter& parameter) const {
  return productLookup_->getSwitchTime(parameter);
}

boost::shared_ptr<aps::SwitchDur::Result> DefaultSwitchingTimeCalculator::getToolSwitch(
    const Parameter& parameter) const {
  return toolLookup_->getSwitchTime(parameter);
}

boost::shared_ptr<aps::SwitchDur::Result> DefaultSwitchingTimeCalculator::getSpecSwitch(
    const Parameter& parameter) const {
  const aps::WorkOrder* prev = workOrderOf(parameter.prev);
  const aps::WorkOrder* next = workOrderOf(parameter.next);
  // A missing work order or table gives null, so callers must test this result, unlike that of
  // getSwitchTime.
  if (!prev || !next || !parameter.switchDur) return boost::shared_ptr<aps::SwitchDur::Result>();
  return SwitchingTimeCalculatorForSpec::lookup(prev->spec, next->spec, *parameter.switchDur);
}

}  // namespace algorithm
