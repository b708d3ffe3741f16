#pragma once

#include <boost/shared_ptr.hpp>

#include "kernel/kernel/ApsContext.h"
#include "libkestrel/module/ModuleProcessor.h"

namespace objweave {
class Binder;
}

namespace aps {
class OperationAssignHelperWithSplit;
}

namespace algorithm {

class ApsSolver4Rule;

// "overCapacityProductionModule": after a solve, buys the capacity a plan
// lacks with overtime-like speed. While a backlog operation that has
// candidate resources is still unplaced, each pass raises the efficiency of
// every calendar slot of every resource by the factor 1 + extra (extra grows
// by "step" each pass, starting at "step"; raises compound over passes),
// takes the backlog's placed pieces off and plans the backlog again with an
// embedded rule solver (run directly, so it keeps no statistics or dumps of
// its own). It stops when nothing blocks or when 1 + extra would pass
// "maxProcessEfficiency" by more than a millionth of "step" (the steps are
// decimal settings summed in binary: 1.2 with "step" 0.2 allows one pass,
// though 1.2 - 1.0 falls just below 0.2 in binary). The raised calendars
// of the passes kept stay for later modules; a plan reads slot efficiency
// on resources that work variable hours ("variableWorkingHours"), so that
// is where the raise makes room.
//
// Slots tagged "frozen" become unusable in the first pass. Frozen pieces
// (those on a resource's fixed timeline) keep their places, and a piece
// without a placement is only given back to its parent. After the pieces
// are taken off, every resource's free time is rebuilt from its raised
// calendar, so idle resources offer the raise too. A failing placement is
// data on the operation; exceptions of the solver pass through.
//
// A pass never leaves the plan worse than it found it. When the re-plan
// places less of some backlog operation than the plan before the pass, or
// gives a placed process piece holding a second of work or more less than
// a second of slot time (the result writes times to the second, so the
// piece would be written without time), the pass is undone: its pieces are
// taken down, every calendar and the free time it leaves are put back, the
// earlier pieces go back on their placements with their failure reasons,
// and the module ends, since a larger raise only shortens work further.
//
// Binding refuses, naming the key, a configuration that cannot raise: a
// "step" of zero or below, or a "maxProcessEfficiency" below 1 + "step",
// which allows no pass. Every pass is a whole re-plan, and the raises
// compound: binding also refuses, naming "step", a configuration that
// allows more than `kMaxPasses` passes or whose passes would compound to
// more than `kMaxRaise` times a slot's efficiency (work would then take next
// to no time: with "step" 1 and "maxProcessEfficiency" 10, nine passes
// would raise a slot 3,628,800-fold and an hour of work to a millisecond).
// A module made without binding keeps "step" 0: its passes end after one
// that leaves the same backlog operations blocking, or once 1 + extra would
// be zero or below (a calendar without capacity). Pipeline thread only.
class OverCapacityProductionModule : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  OverCapacityProductionModule();
  ~OverCapacityProductionModule() override;

  // "maxProcessEfficiency" (default 1.0), "step" (default 0.0); an absent
  // key keeps the current value.
  void setBind(objweave::Binder* binder, bool decoding);
  void processSpec(aps::ApsContext* context) override;

  // False while a backlog operation has quantity left and candidate resources.
  bool isAllAssigned(aps::ApsContext* context) const;
  // Takes the backlog's movable pieces off their resources and gives them
  // back to their parents, then rebuilds every resource's free time.
  void unassignedOperations(aps::ApsContext* context) const;
  // Multiplies every calendar slot's efficiency by 1 + extra; frozen slots
  // become unusable.
  void updateResourceEfficiency(aps::ApsContext* context, double extra) const;

  static constexpr int kMaxPasses = 100;
  static constexpr double kMaxRaise = 1000.0;

  double getMaxProcessEfficiency() const { return maxProcessEfficiency; }
  double getStep() const { return step; }

 private:
  double maxProcessEfficiency = 1.0;
  double step = 0.0;
  boost::shared_ptr<aps::OperationAssignHelperWithSplit> helper_;
  boost::shared_ptr<ApsSolver4Rule> solver_;
};

}  // namespace algorithm
