/*
 * Scores a work order's production cycle, the days from the begin to the end of its span, against
 * the minimum and standard cycle of its product. The result is scaled by the product's
 * creditRatingCoeffi. Missing product data or an incomplete span scores 0 without that scaling.
 */
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForProductionCycle.h"

#include "kernel/obj/Operation.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/ProductExtra.h"
#include "kernel/obj/WorkOrder.h"
#include "localOptimizer/evaluationFunction/ScoreSettings.h"
#include "localOptimizer/evaluationFunction/WorkOrderSpan.h"
#include "objweave/Binder.h"

namespace algorithm {

void EvaluationFunctionForProductionCycle::setBind(objweave::Binder* binder, bool decoding) {
  binder->bind("initScore", initScore, &initScore);
  binder->bind("reachStandardGainScore", reachStandardGainScore, &reachStandardGainScore);
  // Both superStandard values are bound as non-zero steps because their product is a divisor for
  // cycles above the standard.
  bindNonZeroScoreStep(binder, decoding, "superStandardDays", superStandardDays);
  bindNonZeroScoreStep(binder, decoding, "superStandardGainScore", superStandardGainScore);
  EvaluationFunctionWithWeight::setBind(binder, decoding);
}

double EvaluationFunctionForProductionCycle::getScoreWithoutWeight(const aps::Operation* operation,
                                                                   const aps::ApsContext*) const {
  const boost::shared_ptr<aps::WorkOrder> order = workOrderOfScored(*operation);
  if (!order || !order->product || !order->product->extra) return 0.0;
  const boost::optional<boost::posix_time::ptime> begin = workOrderSpanBegin(*order);
  const boost::optional<boost::posix_time::ptime> end = workOrderSpanEnd(*order);
  if (!begin || !end) return 0.0;

  const aps::ProductExtra& extra = *order->product->extra;
  // Fractions of a day are kept: 36 hours become 1.5.
  const double cycle = static_cast<double>((*end - *begin).total_seconds()) / 86400.0;
  const double mini = extra.miniProductionCycle;
  const double standard = extra.standardProductionCycle;
  const double atStandard = initScore + reachStandardGainScore;
  double score = initScore;
  // Tested first, so the interpolation below runs only with mini < cycle < standard and its
  // divisor, standard - mini, is positive.
  if (cycle <= mini) {
    score = initScore;
  } else if (cycle == standard) {
    score = atStandard;
  } else if (cycle < standard) {
    // The score climbs from near 0 just above the minimum to atStandard at the standard. With mini
    // 2, standard 6, cycle 5 and atStandard 120, it is (1 - 1 / 4) * 120 = 90.
    score = (1 - (standard - cycle) / (standard - mini)) * atStandard;
  } else {
    score = (cycle - standard) / (superStandardDays * superStandardGainScore) + atStandard;
  }
  return extra.creditRatingCoeffi * score;
}

}  // namespace algorithm
