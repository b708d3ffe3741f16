/*
 * Scores how long semi-finished goods lie between the end of the preceding work order and the
 * begin of the finished product's order. The wait is compared with the product's base residence
 * time: up to beyondMultiple times the base the score is initScore, and beyond that it drops in
 * proportion to the excess.
 */
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunctionForResidenceTime.h"

#include "kernel/obj/Operation.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/ProductExtra.h"
#include "kernel/obj/WorkOrder.h"
#include "localOptimizer/evaluationFunction/ScoreSettings.h"
#include "localOptimizer/evaluationFunction/WorkOrderSpan.h"
#include "objweave/Binder.h"

namespace algorithm {

void EvaluationFunctionForResidenceTime::setBind(objweave::Binder* binder, bool decoding) {
  binder->bind("initScore", initScore, &initScore);
  bindNonZeroScoreStep(binder, decoding, "beyondMultiple", beyondMultiple);
  binder->bind("gainScore", gainScore, &gainScore);
  EvaluationFunctionWithWeight::setBind(binder, decoding);
}

double EvaluationFunctionForResidenceTime::getScoreWithoutWeight(const aps::Operation* operation,
                                                                 const aps::ApsContext*) const {
  const boost::shared_ptr<aps::WorkOrder> order = workOrderOfScored(*operation);
  if (!order || !order->product) return 0.0;
  const aps::Product& product = *order->product;

  // Stays 0 for products that are not finished goods, for operations without a placed predecessor
  // and for predecessors whose product is not semi-finished; such cases go on to the comparison
  // below with no wait.
  double residenceHours = 0.0;
  if (product.type == aps::Product::TypeEnum::FinishedProduct) {
    const boost::optional<boost::posix_time::ptime> begin = workOrderSpanBegin(*order);
    if (!begin) return 0.0;
    if (const aps::Operation* prev = getPrevOperation(operation)) {
      const boost::shared_ptr<aps::WorkOrder> prevOrder = workOrderOfScored(*prev);
      if (!prevOrder || !prevOrder->product) return 0.0;
      if (prevOrder->product->type == aps::Product::TypeEnum::SemiFinishedProduct) {
        const boost::optional<boost::posix_time::ptime> prevEnd = workOrderSpanEnd(*prevOrder);
        if (!prevEnd) return 0.0;
        // Measured between the spans of the two orders, not between the two operations.
        const boost::posix_time::time_duration residence = *begin - *prevEnd;
        // Orders that overlap have no wait to judge and score 0.0, not initScore.
        if (residence.is_negative()) return 0.0;
        residenceHours = static_cast<double>(residence.total_seconds()) / 3600.0;
      }
    }
  }

  const double baseHours =
      product.extra ? static_cast<double>(product.extra->baseResidenceTime.total_seconds()) / 3600.0 : 0.0;
  // A product without a base time has nothing to be measured against; returning here also keeps
  // zero out of the divisions below.
  if (baseHours == 0.0) return initScore;
  if (residenceHours / baseHours > beyondMultiple) {
    // With base 4 h, beyondMultiple 2, initScore 100 and gainScore 10, a wait of 8 h is still
    // within bounds, while 12 h gives 100 - (8 / 4 / 2) * 10 = 90.
    return initScore - ((residenceHours - baseHours) / baseHours / beyondMultiple) * gainScore;
  }
  return initScore;
}

}  // namespace algorithm
