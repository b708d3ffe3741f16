#include "algorithm/rule/ConsolidatedScheduling.h"

#include <algorithm>

#include "kernel/obj/InputDuration.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/Spec.h"
#include "kernel/obj/WorkOrder.h"
#include "objweave/Binder.h"

namespace algorithm {

void ConsolidatedScheduling::setBind(objweave::Binder* binder, bool decoding) {
  binder->bind("specs", requirements, nullptr);
  const boost::posix_time::time_duration none(0, 0, 0);
  binder->bind("dur", duration, &none);
  // Nothing decides by it, but it is written back with the rule: a length
  // below zero is a slip in the rule file, refused as every input length is.
  if (decoding) aps::refuseNegativeDuration("dur", duration);
}

bool ConsolidatedScheduling::isNeedOperation(const aps::Operation* operation) const {
  if (requirements.empty()) return true;
  const boost::shared_ptr<aps::WorkOrder> order = operation ? operation->getWorkOrder() : nullptr;
  if (!order) return false;
  return std::all_of(requirements.begin(), requirements.end(), [&order](const aps::SpecReqWithValue& requirement) {
    return std::any_of(order->spec.begin(), order->spec.end(),
                       [&requirement](const aps::Spec* spec) { return requirement.isNeedSpec(spec); });
  });
}

}  // namespace algorithm
