/*
 * Checks the conditions a resource puts on specs against the specs of the operation's work order.
 * Each condition needs at least one spec that isNeedSpec accepts, and one spec may meet several
 * conditions.
 */
#include "algorithm/rule/UsabilityRule4SpecReq.h"

#include <stdexcept>

#include <boost/shared_ptr.hpp>

#include "kernel/obj/FailedReason.h"
#include "kernel/obj/SpecReq.h"
#include "kernel/obj/WorkOrder.h"
#include "rule/UsabilityRuleSupport.h"

namespace algorithm {

UsabilityRule4SpecReq::~UsabilityRule4SpecReq() = default;

bool UsabilityRule4SpecReq::validate(const aps::UsabilityRuleParameter& parameter, Json::Value*) const {
  const aps::Resource* resource = rule::candidateResourceOf(parameter);
  if (parameter.operation == nullptr || resource == nullptr) return true;
  const aps::WorkOrder* order = parameter.operation->peekWorkOrder();
  // The order is looked up before the conditions, so an operation without one throws even on a
  // resource that has none.
  if (!order) throw std::runtime_error(" operation:" + parameter.operation->getCode() + " has no main product!");

  for (const aps::SpecReq* request : resource->specReqs) {
    if (request == nullptr) continue;
    bool met = false;
    for (const aps::Spec* spec : order->spec) {
      if (spec != nullptr && request->isNeedSpec(spec)) {
        met = true;
        break;
      }
    }
    // The first unmet condition ends the check, so one reason is written however many others would
    // fail.
    if (!met) {
      rule::appendFailedReason(parameter, aps::FailedReasonType::SPECIFICATION_NOT_MEET);
      return false;
    }
  }
  return true;
}

}  // namespace algorithm
