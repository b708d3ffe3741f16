/*
 * Sizes a setup or cleanup piece against the operation next to it: two exemptions give zero,
 * otherwise the switch time and the piece's own static time are combined by the chosen logic. A
 * guard object writes saved dynamic durations back when it goes out of scope, so trial sizes do
 * not outlive it. A further helper turns a list of time ranges into a dummy resource among the
 * candidate tools.
 */
#include "kernel/strategy/ScheduleAssignStrategy.h"

#include <json/value.h>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/TimeRange.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/obj/WorkSchedule.h"

namespace aps {

namespace {

using boost::posix_time::time_duration;

// A missing work order or product counts as different, so incomplete data never waives a switch.
bool sameProduct(const Operation& a, const Operation& b) {
  const boost::shared_ptr<WorkOrder> left = a.getWorkOrder();
  const boost::shared_ptr<WorkOrder> right = b.getWorkOrder();
  if (!left || !right || !left->product || !right->product) return false;
  return left->product->productId == right->product->productId;
}

// An operation that was not split is its own root.
const Operation* rootOf(const Operation& op) {
  // The caller compares only addresses, so no ownership goes along with the raw pointer.
  const boost::shared_ptr<Operation> parent = op.getParentOperationPtr();
  return parent ? parent.get() : &op;
}

}  // namespace

ScheduleAssignStrategy::DurAutoRollback::~DurAutoRollback() {
  for (const Entry& entry : entries) entry.first->setDynamicDur(entry.second);
}

ScheduleAssignStrategy::~ScheduleAssignStrategy() = default;

// The exemptions need both operations; without a neighbour the logic alone decides. With a switch
// of 30 minutes and an own time of 20, Max gives 30, Min 20, Average 25 and any other logic 30.
time_duration ScheduleAssignStrategy::calDurWithLogic(const time_duration& switchDur, const Schedule* schedule,
                                                      Resource::DurationLogic logic, bool noSwitchIfSameProduct,
                                                      const Operation* neighbour) {
  const Operation* op = schedule->getOperation();
  if (op && neighbour) {
    if (noSwitchIfSameProduct && sameProduct(*op, *neighbour)) return time_duration(0, 0, 0);
    if (op->getType() == Operation::SUB_OPERATION && schedule->type() == ScheduleTypeEnum::cleanupSchedule &&
        rootOf(*op) == rootOf(*neighbour)) {
      // Cleaning between two pieces of one split run is only counted, not
      // done: the piece loses its clean-in-place record with its time.
      auto* piece = const_cast<WorkSchedule*>(static_cast<const WorkSchedule*>(schedule));
      const Json::Value cip = piece->getExtra("cipInfo");
      if (cip.isObject() && cip.get("type", Json::Value()) == Json::Value("counter")) {
        piece->setExtra(Json::Value());
        return time_duration(0, 0, 0);
      }
    }
  }
  const time_duration own = schedule->getStaticDur();
  switch (logic) {
    case Resource::Max:
      return switchDur < own ? own : switchDur;
    case Resource::Min:
      return own < switchDur ? own : switchDur;
    case Resource::Average:
      return (switchDur + own) / 2;
    default:
      return switchDur;
  }
}

bool ScheduleAssignStrategy::appendDummyResource(Operation* op, std::vector<boost::shared_ptr<CandidateResource>>& tools,
                                                 boost::shared_ptr<std::vector<TimeRange>> ranges,
                                                 ScheduleTypes types) {
  // Null or empty ranges leave the tools untouched.
  if (!ranges || ranges->empty()) return false;
  tools.push_back(Resource::genDummyResource(nullptr, *ranges, op, std::move(types)));
  return true;
}

}  // namespace aps
