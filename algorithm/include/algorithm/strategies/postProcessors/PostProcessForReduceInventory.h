#pragma once

#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "kernel/kernel/ApsContext.h"
#include "kernel/strategy/PostProcessForSchedule.h"
#include "libkestrel/module/ModuleProcessor.h"

namespace libkestrel {
class Module;
}

namespace algorithm {

// "reduceInventory": intermediate products should not wait long between
// operations. Once an operation carrying one of "tags" is placed, each of
// its routing predecessors (except those with a "膜系" spec, whose timing is
// fixed by the film line) is taken off its resources and placed again on
// its own by a separate solver, by default a backward rule-based solver, so
// that it ends as close as it can to the operation that consumes it.
//
// A predecessor that cannot be placed again, or that would land earlier
// than before (which defeats the purpose), gets its original placement
// back: the step must never leave work off the plan. The tagged
// operation's own placement is always accepted.
class PostProcessForReduceInventory : public aps::PostProcessForSchedule {
 public:
  typedef libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> Solver;

  PostProcessForReduceInventory();
  ~PostProcessForReduceInventory() override;

  // "tags" (required), "solver" (one member naming a "Module"; absent: the
  // built-in backward solver).
  void setBind(objweave::Binder* binder, bool decoding) override;
  kernel::ProcessStatus process(const Parameter& parameter) override;
  // The predecessors to re-plan: those without a "膜系" spec.
  std::vector<boost::shared_ptr<aps::Operation>> getPrevOperations(const aps::Operation* operation) const;

  const boost::shared_ptr<Solver>& getSolver() const { return solver_; }
  void setSolver(boost::shared_ptr<Solver> solver) { solver_ = std::move(solver); }

  std::vector<std::string> tags;

 private:
  void replan(const boost::shared_ptr<aps::Operation>& prev) const;

  boost::shared_ptr<Solver> solver_;
};

}  // namespace algorithm
