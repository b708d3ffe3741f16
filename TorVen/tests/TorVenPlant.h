#pragma once

// Operations with work orders, resources with plans, and the plug-in's
// strategies created by name, for the tests of the strategies.
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <json/value.h>

#include "fakes/SwitchPlant.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/obj/CustomerOrder.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/Spec.h"
#include "kernel/obj/SpecReq.h"
#include "testsupport/Times.h"

namespace torven_test {

// An operation of a work order (through a plan unit, as the run-time
// operation has it), or, after dropOrder(), of none at all.
class OrderedOperation : public fakes::SwitchingOperation {
 public:
  explicit OrderedOperation(std::string id) : SwitchingOperation(std::move(id)) {
    makes("P-" + getId());
    unit->id = getId();
  }

  // A spec of the work order; numbers become numeric specs.
  void spec(const std::string& name, const Json::Value& value) {
    specs.push_back(value.isNumeric() ? static_cast<aps::Spec*>(new aps::SpecT<double>())
                                      : static_cast<aps::Spec*>(new aps::SpecT<std::string>()));
    owned.emplace_back(specs.back());
    specs.back()->name = name;
    specs.back()->value = value;
    workOrder->spec.push_back(specs.back());
  }
  void dropOrder() { workOrder.reset(); }

  boost::shared_ptr<aps::PlanUnit> getPlanUnit() const override {
    return workOrder ? unit : boost::shared_ptr<aps::PlanUnit>();
  }
  boost::shared_ptr<aps::Product> getWorkOrderProduct() const override {
    return workOrder ? workOrder->product : boost::shared_ptr<aps::Product>();
  }
  boost::shared_ptr<aps::CustomerOrder> getTopCustomerOrder() const override { return customerOrder; }

  boost::shared_ptr<aps::PlanUnit> unit = boost::make_shared<aps::PlanUnit>();
  boost::shared_ptr<aps::CustomerOrder> customerOrder;
  std::vector<aps::Spec*> specs;
  std::vector<boost::shared_ptr<aps::Spec>> owned;
};

// One object of the plug-in's family P, created by name from the register
// of `key` as configuration creates it.
template <class P>
boost::shared_ptr<P> created(const std::string& key, const std::string& json) {
  return aps::RegistersManager::createObj<boost::shared_ptr<P>>(key, json);
}

// A numeric spec request of a resource, by name, with its upper limit; the
// resource lists it, the caller keeps it.
inline boost::shared_ptr<aps::SpecReq> numericRequest(const std::string& name, unsigned long max) {
  auto request = boost::make_shared<aps::SpecReqT<unsigned long>>();
  request->name = name;
  request->maxValue = max;
  return request;
}

}  // namespace torven_test
