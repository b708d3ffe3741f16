/*
 * Compares two placements by how well each continues the work last placed on its own main
 * resource. Both last operations are looked up first, then the configured rules score each
 * placement against its own last operation, in list order. A smaller score wins and a negative one
 * marks a misfit. The continueMode_ flag chooses between letting the first difference decide and
 * letting later rules still win the comparison for the first placement.
 */
#include "algorithm/strategy/continueCondition/OperationContinueRule.h"

#include <cmath>

#include "algorithm/registers/BinderRegisterMerge.h"
#include "algorithm/registers/OperationContinueConditionModules.h"
#include "algorithm/strategy/continueCondition/OperationCompareValues.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/Solution.h"
#include "objweave/Binder.h"

namespace algorithm {

namespace {

constexpr int kContinueFirstBetter = 0;
constexpr int kContinueSecondBetter = 1;
constexpr int kContinueEqual = 2;

// One continue value for a placement and what its resource ran last.
double continueValueOf(const OperationCompareValueBase& rule, const aps::Operation* candidate,
                       const aps::Operation* last) {
  OperationCompareValueBase::Parameter pair;
  pair.first = candidate;
  pair.second = last;
  return rule.getValue(pair);
}

// The plan of the placement's main candidate; null when either is missing.
const aps::Solution* continueRulePlanOf(const aps::OperationSchedule* schedule) {
  if (!schedule || !schedule->getCandidateResources()) return nullptr;
  const aps::OperationSchedule::Candidate& main = schedule->mainResource();
  return main ? main->getSolution().get() : nullptr;
}

}  // namespace

// Takes the final entry of the plan's schedule list, so the answer relies on that list's order.
// Null covers a missing plan, an empty list and an entry without an operation.
aps::Operation* OperationContinueRule::getMainResourceLastOperation(const aps::OperationSchedule* schedule) const {
  const aps::Solution* plan = continueRulePlanOf(schedule);
  if (!plan) return nullptr;
  const std::vector<aps::Schedule*>& placed = plan->getAllSchedules();
  if (placed.empty() || !placed.back()) return nullptr;
  return placed.back()->getOperation();
}

int OperationContinueRule::compare(const aps::ScheduleComparatorParameter& parameter) const {
  if (!continueRulePlanOf(parameter.first) || !continueRulePlanOf(parameter.second)) return kContinueEqual;
  const aps::Operation* lastOfFirst = getMainResourceLastOperation(parameter.first);
  const aps::Operation* lastOfSecond = getMainResourceLastOperation(parameter.second);
  // The order of these two checks matters: a first placement with no last operation ties, even
  // when the second has one.
  if (!lastOfFirst) return kContinueEqual;
  if (!lastOfSecond) return kContinueSecondBetter;
  if (continueMode_) return continueCompare(parameter);
  for (const boost::shared_ptr<OperationCompareValueBase>& rule : rules) {
    const double a = continueValueOf(*rule, parameter.first->getOperation(), lastOfFirst);
    const double b = continueValueOf(*rule, parameter.second->getOperation(), lastOfSecond);
    // Misfits are settled before the values are compared, since a plain comparison would let -1
    // beat 0. When both are misfits the result is a tie and later rules are not asked.
    if (a < 0) return b < 0 ? kContinueEqual : kContinueSecondBetter;
    if (b < 0) return kContinueFirstBetter;
    if (a == b) continue;
    // Not comparable (NaN) favours the second, as a smaller value does.
    return b > a ? kContinueFirstBetter : kContinueSecondBetter;
  }
  return kContinueEqual;
}

// A win for the first placement returns at once, but a win for the second is only remembered. With
// scores 3 and 1 from one rule and 0 and 4 from the next, the second leads after the first rule,
// yet the first placement wins.
int OperationContinueRule::continueCompare(const aps::ScheduleComparatorParameter& parameter) const {
  const aps::Operation* lastOfFirst = getMainResourceLastOperation(parameter.first);
  const aps::Operation* lastOfSecond = getMainResourceLastOperation(parameter.second);
  if (!lastOfFirst || !lastOfSecond) return kContinueEqual;
  int answer = kContinueEqual;
  for (const boost::shared_ptr<OperationCompareValueBase>& rule : rules) {
    const double a = continueValueOf(*rule, parameter.first->getOperation(), lastOfFirst);
    const double b = continueValueOf(*rule, parameter.second->getOperation(), lastOfSecond);
    // Two misfits end the walk but keep what earlier rules decided, where compare would report a
    // tie.
    if (a < 0 && b < 0) return answer;
    if (a < 0) {
      answer = kContinueSecondBetter;
      continue;
    }
    if (b < 0) return kContinueFirstBetter;
    if (a == b) continue;
    if (b > a) return kContinueFirstBetter;
    // NaN also lands here, because neither test above holds for it.
    answer = kContinueSecondBetter;
  }
  return answer;
}

void OperationContinueRule::setBind(objweave::Binder* binder, bool) {
  // The values join whatever register the owner's decoder holds, and leave
  // it again when this call ends, so a later sibling cannot name them.
  const BinderRegisterMerge merged =
      mergeIntoBinderRegister(binder, aps::Singleton<OperationContinueConditionModules>::instance());
  // Must run while merged is alive, since the rule types are looked up in the register it extends.
  binder->bindDynamicTypeImp("rules", rules, static_cast<const Json::Value*>(nullptr));
}

}  // namespace algorithm
