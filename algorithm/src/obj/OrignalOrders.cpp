/*
 * Binds the list of customer orders and offers an empty list as the default value.
 */
#include "algorithm/obj/OrignalOrders.h"

#include "kernel/obj/CustomerOrder.h"
#include "objweave/Binder.h"

namespace algorithm {

void OrignalOrders::setBind(objweave::Binder* binder, bool) {
  static const std::vector<boost::shared_ptr<aps::CustomerOrder>> kNone;
  binder->bind("customerOrders", customerOrders, &kNone);
}

}  // namespace algorithm
