#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

namespace objweave {
class Binder;
}

namespace aps {
class CustomerOrder;
}

namespace algorithm {

// The root of the original-order file: the customer orders behind the plan.
// A file without "customerOrders" simply has none.
struct OrignalOrders {
  std::vector<boost::shared_ptr<aps::CustomerOrder>> customerOrders;

  void setBind(objweave::Binder* binder, bool decoding);
};

}  // namespace algorithm
