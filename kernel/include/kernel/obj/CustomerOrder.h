#pragma once

#include "kernel/obj/Order.h"

namespace aps {

// The customer's demand that work orders are made for; result files and
// customer strategies refer to it. It differs from a plain order only in
// the kind it answers, which outputs use to tell the two apart.
class CustomerOrder : public Order {
 public:
  int getType() const override;
};

}  // namespace aps
