#pragma once

#include <set>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/obj/Order.h"
#include "objweave/ForeignKeyTraits.h"

namespace aps {

class PlanUnit;
class Product;

// A manufacturing order: a quantity of one product by a due date, divided
// into plan units. It decides the product it makes and the specs that hold
// for it: its own specs merged with its product's, sorted together, where
// a name the order states itself keeps the order's spec in the index.
//
// A product id that points nowhere is not fatal: the failure is logged at
// ERROR with the work order's id and the key path, and the order makes a
// product with the defaults, so no work order is ever without a product.
// A work order must be owned by a shared pointer before it is bound or
// given a plan unit: its plan units refer back to it through that pointer
// (boost::bad_weak_ptr otherwise).
class WorkOrder : public Order, public boost::enable_shared_from_this<WorkOrder> {
 public:
  WorkOrder();
  ~WorkOrder() override;

  void setBind(objweave::Binder* binder, bool decoding) override;

  // Replaces the first plan unit with the same id and links it back to this
  // order; nothing changes when no plan unit has that id.
  void replacePU(const boost::shared_ptr<PlanUnit>& planUnit);

  boost::posix_time::ptime receiveDate;
  boost::shared_ptr<Product> product;
  std::string routingId;
  std::vector<boost::shared_ptr<PlanUnit>> planUnits;
  std::set<std::string> tags;
  std::string saleOrderCode;
  std::string customerOrderId;
  // Filled once the operations are loaded: the number of operations of all
  // plan units and the sum of their longest processing durations.
  unsigned long operationCount = 0;
  boost::posix_time::time_duration totalProcessDur{0, 0, 0};
};

}  // namespace aps

// Operations and other records name their work order by the order's id.
template <>
struct objweave::ForeignKeyTraits<aps::WorkOrder> {
  static std::string keyOf(const aps::WorkOrder& order) { return order.id; }
};
