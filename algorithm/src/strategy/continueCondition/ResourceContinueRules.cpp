/*
 * Each limit decides whether a group of operations stays within one cap: total processing time,
 * total quantity or number of operations. Reaching the cap exactly still passes.
 */
#include "algorithm/strategy/continueCondition/ResourceContinueRules.h"

#include <cmath>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/Operation.h"
#include "objweave/objweave.h"

namespace algorithm {

bool MaxProcessDurLimit::check(const Parameter& parameter) const {
  boost::posix_time::time_duration total(0, 0, 0);
  for (const aps::Operation* op : parameter.operations) {
    // A duration that cannot be worked out fails the check: a null operation, or one with no
    // usable candidate on this resource, rejects the whole group. The quantity limit skips null
    // entries instead.
    if (!op) return false;
    const auto candidates = op->getCandidateResources(parameter.resource);
    if (candidates.empty() || !candidates.front() || !candidates.front()->getImpl()) return false;
    total += candidates.front()->getImpl()->processDuration.calDur(op->getQuantity());
  }
  if (dur.is_not_a_date_time() || total.is_not_a_date_time()) return true;
  return !(total > dur);
}

void MaxProcessDurLimit::setBind(objweave::Binder* binder, bool) { binder->bind("dur", dur, nullptr); }

bool MaxQuantityLimit::check(const Parameter& parameter) const {
  double sum = 0.0;
  for (const aps::Operation* op : parameter.operations) {
    if (op) sum += op->getQuantity();
  }
  // Cut once, at the end: cutting each quantity would lose their fractions.
  const double whole = std::trunc(sum);
  // Written as a negation so that NaN passes along with totals below one.
  if (!(whole > 0.0)) return true;
  // Must precede the cast, which is undefined for values the integer type cannot hold.
  if (whole >= 18446744073709551616.0) return false;  // 2^64: beyond any count
  return count >= static_cast<std::uint64_t>(whole);
}

void MaxQuantityLimit::setBind(objweave::Binder* binder, bool) { binder->bind("count", count, nullptr); }

bool MaxOperationCountLimit::check(const Parameter& parameter) const {
  // Null entries count here too.
  return count >= parameter.operations.size();
}

void MaxOperationCountLimit::setBind(objweave::Binder* binder, bool) { binder->bind("count", count, nullptr); }

}  // namespace algorithm
