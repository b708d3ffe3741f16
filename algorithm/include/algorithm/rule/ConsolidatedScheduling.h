#pragma once

#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "kernel/obj/SpecReq.h"
#include "objweave/Object.h"

namespace aps {
class Operation;
}

namespace objweave {
class Binder;
}

namespace algorithm {

// "consolidatedScheduling": names the operations that a customer wants
// planned one after the other, by spec requirements on their work orders.
// An operation needs the rule when every requirement is met by some spec of
// its work order (one spec may meet several); a rule without requirements
// takes every operation. The Quexal selection strategy gathers the
// operations of each rule into one run of its order. An operation without
// a work order has no specs, so it meets no requirement. The duration is
// kept and written back only; nothing decides by it. Only read once bound.
class ConsolidatedScheduling : public objweave::Object {
 public:
  // "specs", required: a list of {"value", "allowed" (true), "name", "key"
  // (empty)}; "dur", "%H:%M:%S", zero when absent, refused when negative.
  void setBind(objweave::Binder* binder, bool decoding);

  bool isNeedOperation(const aps::Operation* operation) const;

  std::vector<aps::SpecReqWithValue> requirements;
  boost::posix_time::time_duration duration{0, 0, 0};
};

}  // namespace algorithm
