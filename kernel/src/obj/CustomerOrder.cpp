/*
 * Answers the fixed type number 1 for a customer order.
 */
#include "kernel/obj/CustomerOrder.h"

namespace aps {

int CustomerOrder::getType() const { return 1; }

}  // namespace aps
