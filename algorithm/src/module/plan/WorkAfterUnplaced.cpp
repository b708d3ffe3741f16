/*
 * Carries the effect of unplaced work forward along the routing links. Both entry points hand
 * takeDownFrom a list of starting operations, and it keeps those that are really left unplaced.
 * From them it walks breadth first through successors in the backlog, takes their movable pieces
 * down, marks them as waiting and goes on from them. An operation must be taken down before it is
 * judged, because that result decides whether the walk continues past it.
 */
#include "module/plan/WorkAfterUnplaced.h"

#include <deque>
#include <unordered_set>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <json/value.h>

#include "kernel/kernel/ApsContext.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/FailedReason.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "module/plan/FrozenWork.h"
#include "module/plan/PlacedBacklog.h"
#include "module/plan/SplitPieceTakeDown.h"
#include "module/plan/UnplacedReasons.h"

namespace algorithm {

namespace {

// A value that is not an array counts as holding no reasons.
bool saysWaiting(const Json::Value& reasons) {
  if (!reasons.isArray()) return false;
  for (const Json::Value& reason : reasons) {
    if (reason.isObject() && reason["type"].asString() == aps::FailedReasonType::PREVIOUS_OR_NEXT_UN_SCHEDULED) {
      return true;
    }
  }
  return false;
}

void takeDownFrom(aps::ApsContext& context, const std::vector<aps::Operation*>& backlog,
                  const std::vector<const aps::Operation*>& unplaced) {
  const std::unordered_set<const aps::Operation*> inBacklog(backlog.begin(), backlog.end());
  const FrozenWork frozen(context);
  // Each unplaced operation is followed once.
  std::deque<const aps::Operation*> waiting;
  std::unordered_set<const aps::Operation*> followed;
  for (const aps::Operation* operation : unplaced) {
    // Starting operations get no reason here; they receive one if the walk also reaches them as
    // successors.
    if (operation && leftUnplaced(*operation) && followed.insert(operation).second) waiting.push_back(operation);
  }
  while (!waiting.empty()) {
    const aps::Operation* unplaced = waiting.front();
    waiting.pop_front();
    const boost::shared_ptr<std::vector<aps::Operation*>>& nexts = unplaced->getNext4Routing();
    if (!nexts) continue;
    for (aps::Operation* next : *nexts) {
      // A successor outside the backlog ends this branch, so backlog work reachable through it
      // alone is not visited.
      if (!next || !inBacklog.count(next)) continue;
      // The movable pieces come down even if the successor was itself partly unplaced already.
      for (aps::Operation* piece : frozen.movablePieces(*next)) takeDownSplitPiece(*piece);
      // When frozen pieces cover the whole operation, its successors do not wait for it and the
      // branch ends.
      if (!leftUnplaced(*next)) continue;  // what stays of it is frozen
      // The flag may stand from an earlier run whose reasons a later
      // placement cleared: the reason is written whenever it is missing.
      if (!next->getPreOrNextUnScheduled() || !saysWaiting(next->getFailedReason())) {
        next->setPreOrNextUnScheduled(true);
        next->appendFailedReason(aps::Operation::getFailedReasons(
            aps::FailedReasonType::PREVIOUS_OR_NEXT_UN_SCHEDULED, boost::shared_ptr<aps::CandidateResource>(), {}));
      }
      // With links A to B and C, and both to D, D is reached twice but queued once. The same check
      // ends the walk on a cycle.
      if (followed.insert(next).second) waiting.push_back(next);
    }
  }
}

}  // namespace

void takeDownWorkAfterUnplaced(aps::ApsContext& context) {
  const std::vector<aps::Operation*> backlog = distinctBacklog(context);
  // The whole backlog can be passed, since takeDownFrom drops the operations that are fully
  // placed.
  takeDownFrom(context, backlog, std::vector<const aps::Operation*>(backlog.begin(), backlog.end()));
}

void takeDownWorkAfter(aps::ApsContext& context, const std::vector<const aps::Operation*>& unplaced) {
  std::vector<const aps::Operation*> whole;
  for (const aps::Operation* operation : unplaced) {
    const aps::Operation* parent = operation ? operation->getParentOperationPtr().get() : nullptr;
    // Replaced by its parent because the walk tests the backlog's operations and follows their
    // links. Null entries pass through and are dropped in takeDownFrom.
    whole.push_back(parent ? parent : operation);
  }
  takeDownFrom(context, distinctBacklog(context), whole);
}

}  // namespace algorithm
