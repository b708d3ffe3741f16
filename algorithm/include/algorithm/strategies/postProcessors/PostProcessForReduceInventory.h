#pragma once

#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "kernel/kernel/ApsContext.h"
#include "kernel/strategy/PostProcessForSchedule.h"
#include "kernel/utility/CommittedAhead.h"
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
// Frozen predecessors (a piece on a resource's fixed timeline) stay where
// they stand. The tagged placement goes on the plan before any predecessor
// moves (the chain's commit step then leaves it as it is), so that the
// backward solver places each predecessor before it, with its link; one the
// plans refuse is refused before anything moves, and a refusal later in
// the chain takes it back.
//
// A predecessor that cannot be placed again, or that would land earlier
// than before (which defeats the purpose), gets its original placement
// back: the step must never leave work off the plan. Otherwise the tagged
// operation's own placement is accepted.
class PostProcessForReduceInventory : public aps::PostProcessForSchedule {
 public:
  typedef libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> Solver;

  PostProcessForReduceInventory();
  ~PostProcessForReduceInventory() override;

  // "tags" (required), "solver" (one member naming a "Module"; absent: the
  // built-in backward solver).
  void setBind(objweave::Binder* binder, bool decoding) override;
  kernel::ProcessStatus process(const Parameter& parameter) override;
  // Takes back the tagged placement committed here.
  void rollback() override;
  void makeEffective() override;
  // The predecessors to re-plan: those without a "膜系" spec, frozen ones
  // left out.
  std::vector<boost::shared_ptr<aps::Operation>> getPrevOperations(const aps::Operation* operation) const;

  const boost::shared_ptr<Solver>& getSolver() const { return solver_; }
  void setSolver(boost::shared_ptr<Solver> solver) { solver_ = std::move(solver); }

  std::vector<std::string> tags;

 private:
  void replan(const boost::shared_ptr<aps::Operation>& prev) const;

  boost::shared_ptr<Solver> solver_;
  kernel::CommittedAhead ahead_;
};

}  // namespace algorithm
