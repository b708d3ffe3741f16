/*
 * Supplies what weighted scoring functions share: a weight that can depend on how many days into
 * the planning window an operation begins, and the lookup of its routing predecessor. Binding
 * sorts the day intervals, and getWeight relies on that order.
 */
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionWithWeight.h"

#include <algorithm>
#include <limits>

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "kernel/kernel/ApsContext.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "localOptimizer/RoutingPredecessor.h"
#include "objweave/Binder.h"

namespace algorithm {

static_assert(EvaluationFunctionWithWeight::MIN_SCORE == std::numeric_limits<double>::lowest(),
              "the unscorable score is the kernel's unplaced score");

EvaluationFunctionWithWeight::~EvaluationFunctionWithWeight() = default;

void EvaluationFunctionWithWeight::WeightWithDay::setBind(objweave::Binder* binder, bool) {
  binder->bind("days", days, nullptr);
  binder->bind("timesWeight", timesWeight, nullptr);
}

void EvaluationFunctionWithWeight::setBind(objweave::Binder* binder, bool decoding) {
  binder->bind("timesWeightForDayInterval", timesWeightForDayInterval);
  if (timesWeightForDayInterval) {
    // Ascending days let getWeight stop at the first entry that reaches far enough, which is then
    // the tightest one. The stable sort lets the entry listed first win among equal days.
    std::stable_sort(timesWeightForDayInterval->begin(), timesWeightForDayInterval->end(),
                     [](const WeightWithDay& a, const WeightWithDay& b) { return a.days < b.days; });
  }
  aps::IEvaluationFunctionWithWeight::setBind(binder, decoding);
}

double EvaluationFunctionWithWeight::getWeight(const aps::Operation* operation, const aps::ApsContext* context) const {
  const double plain = weight;
  // Returning here means context is read only for a placed operation with intervals configured.
  if (!operation->getSchedule() || !timesWeightForDayInterval) return plain;
  const boost::gregorian::date windowBegin = context->beginTime().date();
  const boost::gregorian::date begin = operation->getSchedule()->beginTime().date();
  // Special dates have no usable day difference, so the plain weight applies.
  if (windowBegin.is_special() || begin.is_special()) return plain;
  const long days = (begin - windowBegin).days();
  // A begin before the window would otherwise match the first entry with a non-negative bound.
  if (days < 0) return plain;
  for (const WeightWithDay& entry : *timesWeightForDayInterval) {
    // The bound is inclusive. With a plain weight of 10 and entries of 1 day times 3 and 7 days
    // times 2, a begin on day 1 weighs 30, on day 5 it weighs 20, and on day 9 no entry reaches it
    // and it stays 10.
    if (entry.days >= days) return plain * entry.timesWeight;
  }
  return plain;
}

const aps::Operation* EvaluationFunctionWithWeight::getPrevOperation(const aps::Operation* operation) const {
  // An unplaced predecessor has no end to compare: input can leave one so
  // (work before a frozen piece), and a scoring thread must not stop on it.
  return routing_predecessor::lastEnding(operation);
}

}  // namespace algorithm
