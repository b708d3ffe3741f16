/*
 * Decides whether an operation continues what a resource was last doing, by looking at the specs
 * of work orders, and registers the two strategies that do so. One strategy asks only whether the
 * operation's work order carries a configured group of specs. The other takes the last schedule on
 * a candidate resource's plan and checks the operation's specs against that schedule's, either as
 * one yes or no over the whole list or spec by spec in list order. Placed operations are judged on
 * their main resource, unplaced ones over their candidate resources. Both strategies answer with
 * the same three codes.
 */
#include "torven/strategy/ContinuousStrategies.h"

#include <json/value.h>

#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistrationGroup.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Solution.h"
#include "kernel/obj/Spec.h"
#include "kernel/utility/JsonValueOrder.h"
#include "libkestrel/time/PlainTimeSlot.h"
#include "objweave/Binder.h"
#include "strategy/RegistrationGroups.h"
#include "strategy/WorkOrderOf.h"

namespace torven {

namespace {

// Answers of the compare methods: the first operand wins, the second wins, or neither does.
constexpr int kFirst = 0;
constexpr int kSecond = 1;
constexpr int kEqual = 2;

// Null covers both an operation without a work order and a work order without the spec; callers
// treat the two alike, as no match.
const aps::Spec* specOf(const aps::Operation* operation, const aps::SpecKey& key) {
  const aps::WorkOrder* order = workOrderOf(operation);
  return order ? order->getSpec(key) : nullptr;
}

// The last schedule on the candidate's plan, when it ends within the
// effective time (both bounds inclusive) or none is configured; null for an
// empty plan and for one whose last schedule ends outside.
const aps::Schedule* lastInEffect(const aps::CandidateResource* candidate,
                                  const boost::shared_ptr<libkestrel::TimeSlot>& effectiveTime, bool& emptyPlan) {
  // Set before the early return, so a null candidate or a missing solution also counts as an empty
  // plan. Callers need the flag because null alone does not separate an empty plan, which
  // getCompareValue rates 1.0, from a last schedule outside the effective time, which it rates
  // 0.0.
  emptyPlan = true;
  const aps::Solution* plan = candidate ? candidate->getSolution().get() : nullptr;
  if (!plan || plan->getAllSchedules().empty()) return nullptr;
  emptyPlan = false;
  const aps::Schedule* last = plan->getAllSchedules().back();
  const boost::posix_time::ptime& end = last->endTime();
  if (effectiveTime && (end > effectiveTime->time_end || end < effectiveTime->time_begin)) return nullptr;
  return last;
}

int byValue(double first, double second) { return first > second ? kFirst : (first < second ? kSecond : kEqual); }

// The first position where the two differ decides.
int byFirstDifference(const std::vector<double>& first, const std::vector<double>& second) {
  // Only the shared length is compared: {1, 0} against {1, 1} gives kSecond at index 1, while an
  // empty vector against any other gives kEqual.
  for (std::size_t i = 0; i < first.size() && i < second.size(); ++i) {
    if (first[i] != second[i]) return first[i] > second[i] ? kFirst : kSecond;
  }
  return kEqual;
}

// A missing schedule or resource is passed on as null, which lastInEffect then reports as an empty
// plan.
const aps::CandidateResource* mainCandidateOf(const aps::OperationSchedule* schedule) {
  return schedule ? schedule->mainResource().get() : nullptr;
}

}  // namespace

// Each entry of specs is a group, and a group matches when the work order has every spec in it.
// Returns the index of the first matching group, or specs.size() when there is none, so callers
// test for a match with "less than specs.size()". A null spec makes its group fail, and an empty
// group matches every operation that has a work order.
std::size_t ContinuousScheduleForSpecifySpec::getMatchIndex(const aps::Operation* op) const {
  const aps::WorkOrder* order = workOrderOf(op);
  if (!order) return specs.size();
  for (std::size_t i = 0; i < specs.size(); ++i) {
    bool all = true;
    for (const boost::shared_ptr<aps::Spec>& spec : specs[i]) {
      if (!spec || !order->getSpec(*spec)) {
        all = false;
        break;
      }
    }
    if (all) return i;
  }
  return specs.size();
}

// Only the fact of a match counts, not which group matched. The first operation is tested first,
// so kFirst is also the answer when both match.
int ContinuousScheduleForSpecifySpec::compare(const aps::Operation* first, const aps::Operation* second) const {
  if (getMatchIndex(first) < specs.size()) return kFirst;
  if (getMatchIndex(second) < specs.size()) return kSecond;
  return kEqual;
}

int ContinuousScheduleForSpecifySpec::compare(const aps::OperationSchedule* first,
                                              const aps::OperationSchedule* second) const {
  return compare(first->getOperation(), second->getOperation());
}

void ContinuousScheduleForSpecifySpec::setBind(objweave::Binder* binder, bool) {
  binder->bind("specs", specs, nullptr);
  binder->bind("effectiveTime", effectiveTime);
}

// The key's own fields and the optional value are bound side by side in one object. As this type
// is a SpecKey, it can be handed to specOf directly.
void ContinuousScheduleForMultiSpec::InnerSpec::setBind(objweave::Binder* binder, bool decoding) {
  SpecKey::setBind(binder, decoding);
  binder->bind("value", value);
}

// Rates a continuation as a whole: 1.0 when each configured spec has the same value on the
// operation and on the last schedule's operation, and equals the configured value where one is
// set. One failing spec makes the result 0.0. With no specs configured, a last schedule in effect
// is enough for 1.0.
double ContinuousScheduleForMultiSpec::getCompareValue(const aps::Operation* op,
                                                       const aps::CandidateResource* candidate) const {
  bool emptyPlan = true;
  const aps::Schedule* last = lastInEffect(candidate, effectiveTime, emptyPlan);
  // Nothing has to be continued on an empty plan, so such a resource rates as high as a perfect
  // match.
  if (emptyPlan) return 1.0;
  if (!last) return 0.0;
  for (const InnerSpec& inner : specs) {
    const aps::Spec* own = specOf(op, inner);
    const aps::Spec* previous = specOf(last->getOperation(), inner);
    if (!own || !previous || !aps::sameValue(own->value, previous->value)) return 0.0;
    if (inner.value && !aps::sameValue(own->value, *inner.value)) return 0.0;
  }
  return 1.0;
}

// The rating of getCompareValue kept apart by spec: one slot per configured spec, in list order,
// so that byFirstDifference lets earlier specs outweigh later ones. If only the first and third of
// three specs count, the result is {1, 0, 1}.
std::vector<double> ContinuousScheduleForMultiSpec::getCompareValues(const aps::Operation* op,
                                                                     const aps::CandidateResource* candidate) const {
  std::vector<double> values(specs.size(), 0.0);
  bool emptyPlan = true;
  const aps::Schedule* last = lastInEffect(candidate, effectiveTime, emptyPlan);
  // An empty plan and a last schedule outside the effective time both end here with zeros, whereas
  // getCompareValue tells the two apart.
  if (!last) return values;
  for (std::size_t i = 0; i < specs.size(); ++i) {
    const InnerSpec& inner = specs[i];
    const aps::Spec* own = specOf(op, inner);
    const aps::Spec* previous = specOf(last->getOperation(), inner);
    if (!own || !previous) continue;
    if (!inner.value ||
        (aps::sameValue(own->value, previous->value) && aps::sameValue(own->value, *inner.value))) {
      values[i] = 1.0;
    }
  }
  return values;
}

// Used for operations that have no placement to judge yet. The result is empty when the operation
// has no main candidates or when no specs are configured, and compare turns that into kEqual.
std::vector<double> ContinuousScheduleForMultiSpec::getBestCompareValues(const aps::Operation* op) const {
  std::vector<double> best;
  for (const boost::shared_ptr<aps::CandidateResource>& candidate : op->getMainCandidateResources()) {
    const std::vector<double> current = getCompareValues(op, candidate.get());
    if (current.empty()) continue;
    bool replace = best.empty();
    for (std::size_t i = 0; !replace && i < current.size(); ++i) replace = current[i] > best[i];
    if (replace) best = current;
  }
  return best;
}

// Each schedule is rated against the plan of its own main resource, so the two sides may be
// measured against different last schedules.
int ContinuousScheduleForMultiSpec::doCompareForMatchAll(const aps::OperationSchedule* first,
                                                         const aps::OperationSchedule* second) const {
  return byValue(getCompareValue(first->getOperation(), mainCandidateOf(first)),
                 getCompareValue(second->getOperation(), mainCandidateOf(second)));
}

int ContinuousScheduleForMultiSpec::doCompareWithPriority(const aps::OperationSchedule* first,
                                                          const aps::OperationSchedule* second) const {
  return byFirstDifference(getCompareValues(first->getOperation(), mainCandidateOf(first)),
                           getCompareValues(second->getOperation(), mainCandidateOf(second)));
}

// matchAll selects the yes or no rating over the whole list; otherwise the specs act as priorities
// in list order.
int ContinuousScheduleForMultiSpec::compare(const aps::OperationSchedule* first,
                                            const aps::OperationSchedule* second) const {
  return matchAll ? doCompareForMatchAll(first, second) : doCompareWithPriority(first, second);
}

int ContinuousScheduleForMultiSpec::compare(const aps::Operation* first, const aps::Operation* second) const {
  if (!matchAll) {
    const std::vector<double> firstBest = getBestCompareValues(first);
    // The second operation need not be rated here: an empty vector on either side compares as
    // kEqual anyway.
    if (firstBest.empty()) return kEqual;
    return byFirstDifference(firstBest, getBestCompareValues(second));
  }
  // The first candidate that continues, per operation.
  auto firstContinuing = [this](const aps::Operation* op) {
    for (const boost::shared_ptr<aps::CandidateResource>& candidate : op->getMainCandidateResources()) {
      const double value = getCompareValue(op, candidate.get());
      // getCompareValue yields just 0.0 or 1.0, so the first nonzero value is already the maximum
      // and the remaining candidates can be skipped.
      if (value != 0.0) return value;
    }
    return 0.0;
  };
  // When only one side lacks candidates it rates 0.0 below, and so loses to a side that continues
  // but ties with one that does not.
  if (first->getMainCandidateResources().empty() && second->getMainCandidateResources().empty()) return kEqual;
  return byValue(firstContinuing(first), firstContinuing(second));
}

void ContinuousScheduleForMultiSpec::setBind(objweave::Binder* binder, bool decoding) {
  binder->bind("specs", specs, nullptr);
  binder->bind("effectiveTime", effectiveTime);
  // The copy keeps the value from before the call, so the pointer passed along does not refer to
  // the very field being bound.
  const bool all = matchAll;
  binder->bind("matchAll", matchAll, &all);
  BestMatchWithPrevStrategy::setBind(binder, decoding);
}

void registerContinuousStrategies() {
  const std::string& key = aps::RegistersKey::CONTINUOUES_STRATEGY;
  aps::printGroupStart("ContinuousStrategies");
  // The register has to exist before the first class is entered under its key.
  aps::RegistersManager::getOrCreateRegister(key);
  aps::registerClass<ContinuousScheduleForSpecifySpec>(key, "continuousForAnySpecGroup");
  aps::registerClass<ContinuousScheduleForMultiSpec>(key, "continuousForSpecs");
  aps::printGroupEnd("ContinuousStrategies");
}

}  // namespace torven
