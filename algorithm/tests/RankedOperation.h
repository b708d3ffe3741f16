#pragma once

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <string>
#include <utility>
#include <vector>

#include "fakes/StubOperation.h"
#include "kernel/obj/CustomerOrder.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/WorkOrder.h"

namespace algorithmtest {

// A stand-in operation whose every value the ordering and selection rules
// read is set by the test: its own priority, time window, longest
// processing time and previous placement, its work order, product, top
// orders and group members. Missing orders and products stay empty, as an
// operation of incomplete input would have them.
class RankedOperation : public fakes::StubOperation {
 public:
  using StubOperation::StubOperation;

  static boost::shared_ptr<RankedOperation> make(const std::string& id) {
    return boost::make_shared<RankedOperation>(id);
  }

  // A work order of its own, with a product unless `withProduct` is false.
  aps::WorkOrder& giveWorkOrder(bool withProduct = true) {
    workOrder = boost::make_shared<aps::WorkOrder>();
    workOrder->id = "WO-" + getId();
    // A work order is built with an empty product; input may still lack one.
    workOrder->product.reset();
    if (withProduct) {
      workOrder->product = boost::make_shared<aps::Product>();
      workOrder->product->productId = "P-" + getId();
    }
    return *workOrder;
  }
  aps::WorkOrder& giveTopWorkOrder() {
    topWorkOrder = boost::make_shared<aps::WorkOrder>();
    return *topWorkOrder;
  }
  aps::CustomerOrder& giveTopCustomerOrder() {
    topCustomerOrder = boost::make_shared<aps::CustomerOrder>();
    return *topCustomerOrder;
  }
  LastScheduleInfo& giveLastPlacement() {
    last = boost::make_shared<LastScheduleInfo>();
    return *last;
  }

  int priority = 0;
  ptime earliestStart;
  ptime latestEnd;
  time_duration maxProcessDur{0, 0, 0};
  boost::shared_ptr<LastScheduleInfo> last;
  boost::shared_ptr<aps::WorkOrder> workOrder;
  boost::shared_ptr<aps::WorkOrder> topWorkOrder;
  boost::shared_ptr<aps::CustomerOrder> topCustomerOrder;
  std::vector<boost::shared_ptr<aps::Operation>> members;

  int getPriority() const override { return priority; }
  ptime getEarliestStart() const override { return earliestStart; }
  ptime getLatestEnd() const override { return latestEnd; }
  const time_duration& getMaxProcessDur() const override { return maxProcessDur; }
  const boost::shared_ptr<LastScheduleInfo>& getLastScheduledInfo() const override { return last; }
  boost::shared_ptr<aps::WorkOrder> getWorkOrder() const override { return workOrder; }
  boost::shared_ptr<aps::Product> getWorkOrderProduct() const override {
    return workOrder ? workOrder->product : boost::shared_ptr<aps::Product>();
  }
  boost::shared_ptr<aps::WorkOrder> getTopWorkOrder() const override { return topWorkOrder; }
  boost::shared_ptr<aps::CustomerOrder> getTopCustomerOrder() const override { return topCustomerOrder; }
  std::vector<boost::shared_ptr<aps::Operation>> getGroupMembers() const override { return members; }
};

}  // namespace algorithmtest
