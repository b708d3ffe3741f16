#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "kernel/kernel/ApsContext.h"
#include "libkestrel/module/ModuleProcessor.h"

namespace objweave {
class Binder;
}

namespace aps {
class IOperationAssignHelper;
class SchedulingParameter;
}  // namespace aps

namespace algorithm {

// "solver4Rule": list scheduling by dispatch rules. It orders the context's
// backlog with the selection strategy of the scheduling parameter, hands the
// operations one at a time to its assign helper, and leaves on every
// operation that stays unplaced why: the helper's reasons, then
// "PREVIOUS_OR_NEXT_UN_SCHEDULED" when the routing neighbour it waits for
// (its predecessor planning forwards, its successor planning backwards)
// stayed unplaced, and "TIME_NOT_FOUND" on its main candidates' resources
// when nothing else explains it, so no operation is left out silently.
// An input piece of a backlog operation that has no placement is given back
// to that operation before the run (it is listed as cancelled), so the
// operation's placement covers its quantity and follows its routing.
//
// It is the solver other modules embed: they bind it from a JSON object
// with the keys below and call processSpec on a context of their own. What
// lasts between runs is the placement counter (assigned indexes go on from
// one run to the next) and, once installed, its own scheduling parameter in
// the context. Placements, failures and the order are data; exceptions of
// the helper, the strategies and the rule manager pass through, and so does
// a configuration that leaves nothing to order or time operations with.
// Single-threaded; one run at a time per object.
class ApsSolver4Rule : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  // A new "withSplit" helper.
  ApsSolver4Rule();
  // `helper` must not be null.
  explicit ApsSolver4Rule(boost::shared_ptr<aps::IOperationAssignHelper> helper);
  ~ApsSolver4Rule() override;

  // "alwaysReSortOperations" (absent: unchanged), "schedulingParameter"
  // (decoding only; absent or null: the context's applies), "assignHelper"
  // (one member named in the "Split Strategy" register; absent: unchanged).
  void setBind(objweave::Binder* binder, bool decoding);
  // Set-up: the plan units of the context's work orders and their table,
  // O(u log u) for u units, or O(1) while a PlanUnitsInUse for the context
  // stands on the calling thread.
  void processSpec(aps::ApsContext* context) override;

  const boost::shared_ptr<aps::IOperationAssignHelper>& getAssignHelper() const { return helper_; }
  const boost::shared_ptr<aps::SchedulingParameter>& getSchedulingParameter() const { return parameter_; }
  bool getAlwaysReSortOperations() const { return alwaysReSort_; }
  std::uint64_t getPlacementCount() const { return placements_; }

 private:
  std::uint64_t placements_ = 0;
  boost::shared_ptr<aps::IOperationAssignHelper> helper_;
  boost::shared_ptr<aps::SchedulingParameter> parameter_;
  bool alwaysReSort_ = false;
};

}  // namespace algorithm
