#pragma once

#include "kernel/strategy/OperationAssignStrategy.h"

namespace algorithm {

// "fixedProcessBeginTime": work reported as started on the shop floor. The
// process piece begins exactly at the reported begin, the setup ends there
// and the cleanup follows the process; no search moves them, and they stand
// in time kept for locked work too. A begin the calendars or the plans
// cannot take exactly gives false. Work asked to begin at a time without a
// report behind it begins there or, when it is released later (or a
// predecessor placed ends later), where it may, and where its resources do
// not work then (time kept for locked work, slots tagged "frozen", does not
// count), as they next open; on a resource that sizes its changeovers by the
// neighbours it takes the setup and cleanup the table asks beside them, and
// begins later where they do not fit. The direction plays no part, nothing
// is bound, nothing is kept between calls.
class OperationAssignStrategy4FixedBeginTime : public aps::OperationAssignStrategy {
 public:
  bool assign(aps::OperationAssignParameter& parameter) const override;
};

}  // namespace algorithm
