#pragma once

#include "kernel/kernel/ApsContext.h"
#include "libkestrel/module/ModuleProcessor.h"

namespace objweave {
class Binder;
}

namespace algorithm {

// "solverForQuexal": the solver step of the Quexal line, after "ruleLoader".
// It plans with the first "rulesForQuexal" rule set of the context's rule
// manager: the context's own ordering rules join the rule set's selection,
// the context's placement ranking goes in front of the rule set's
// comparators (so it decides first and theirs break its ties), and then the
// context's scheduling parameter takes the rule set's selection, ranking,
// assign strategy and planning direction (forwards) for the rest of the run,
// before the rule set's solver plans the backlog. Without a rule set it runs
// a default "solver4Rule" as a module of its own (statistics and dumps
// included). Either solver's progress bar shows as this step's own. Running
// it twice in one process merges into the rule set twice.
// Errors of the solvers pass through; nothing is logged here.
class SolverForQuexal : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  static const char* ClassName() { return "solverForQuexal"; }

  // Binds no key: its settings object is empty.
  void setBind(objweave::Binder* binder, bool decoding);
  // A context without rule manager or scheduling parameter is refused with
  // std::runtime_error before anything changes.
  void processSpec(aps::ApsContext* context) override;
};

}  // namespace algorithm
