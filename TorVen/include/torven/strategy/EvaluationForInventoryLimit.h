#pragma once

#include <set>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/strategy/IEvaluationFunctionWithWeight.h"

namespace aps {
class CandidateResource;
class OperationSchedule;
class Schedule;
}  // namespace aps

namespace torven {

// "evaluationFunctionForInventoryLimit": scores a placed operation by how
// far the stock on a limited resource exceeds the window's maximum once the
// operation has run, so that the inventory-limit optimiser keeps the moves
// that lower the excess. The stock is walked over the resource's process
// work from the window at or after the operation's begin: unfinished
// products add what they have processed by the window's end, finished ones
// take it away, and what a window leaves unprocessed enters the next one.
// An excess found only at a later schedule counts once for every second
// between the operation's end and the window's end.
//
// The score is minus the excess: 0 for none, lower for more, because the
// optimiser keeps a trial only when its score rises and the kernel scores
// unplaced operations lowest. Limits come from "input/inventoryLimit.json"
// (relative to the working directory), read strictly each time the settings
// are bound. Scoring only reads plans and limits, so several threads may
// score at once while nobody changes the plans.
class EvaluationForInventoryLimit : public aps::IEvaluationFunctionWithWeight {
 public:
  struct InventoryLimit {
    struct InnerInventoryLimit {
      boost::posix_time::ptime timeBegin;
      boost::posix_time::ptime timeEnd;
      double maxInventory = 0.0;
      void setBind(objweave::Binder* binder, bool decoding);
    };

    std::set<std::string> resources;
    // Ordered by begin, then end; a leading window up to the first one.
    std::vector<InnerInventoryLimit> windows;
    void setBind(objweave::Binder* binder, bool decoding);
  };

  // The name the plug-in registers the score under.
  static const char* ClassName() { return "evaluationFunctionForInventoryLimit"; }

  // "weight", then the file; a file that cannot be read or decoded throws
  // the binding error naming the file and the key path.
  void setBind(objweave::Binder* binder, bool decoding) override;
  double getScoreWithoutWeight(const aps::Operation* operation, const aps::ApsContext* context) const override;

  // The first resource of the schedule (main first, then tools) that the
  // limit names; null when none is.
  const aps::CandidateResource* getLimitResource(const aps::OperationSchedule* schedule,
                                                 const InventoryLimit* limit) const;
  // The excess (0 or above) on the resource from the window at or after t.
  double getInventoryScore(const aps::Operation* operation, const aps::CandidateResource* resource,
                           const InventoryLimit* limit, const boost::posix_time::ptime& t) const;
  // The part of the schedule's quantity its working time holds up to
  // `until`, in whole seconds; a schedule shorter than a second counts
  // nothing until the cut reaches its end.
  double getProcessedQuantity(const aps::Schedule* schedule, const boost::posix_time::ptime& until) const;

  std::vector<boost::shared_ptr<InventoryLimit>> limits;
};

}  // namespace torven
