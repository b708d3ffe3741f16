#pragma once

#include "algorithm/kpi/KPIForContext.h"

namespace algorithm {

// The share of work orders delivered on time, in percent (100.0 without
// work orders). A work order is late as soon as one of its pieces is
// unplaced or ends after the due time of its plan unit, or one of its
// operations still has quantity left; a member of a combination is judged
// by the run that makes it, whose pieces the result reports for it. The
// due time is the work order's due date, or its top customer order's when
// that is earlier, because the customer waits for whichever comes first.
// The late share is truncated to hundredths, so the on-time share rounds
// up: plans are compared on the same grid the result file shows.
class KPIForOverDelivery : public KPIForContext {
 public:
  double get(const Parameter& parameter) const override;
};

}  // namespace algorithm
