#pragma once

#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "algorithm/module/ResourcesLimitAssigned.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/DirectionEnum.h"
#include "libkestrel/module/ModuleProcessor.h"

namespace objweave {
class Binder;
}

namespace aps {
class Operation;
class OperationAssignStrategy;
class Resource;
class Solution;
}  // namespace aps

namespace kernel {
class ICounter;
}

namespace algorithm {
class FrozenWork;
}

namespace lunmar {

// The guard of the backward adjustment: each operation held to the
// resources of its current placement while it lives.
using ResourcesLimitAssigned = algorithm::ResourcesLimitAssigned_;

typedef std::list<boost::shared_ptr<aps::Operation>> OperationList;
// Backlog operations by id; of equal ids the later one in list order.
typedef std::map<std::string, boost::shared_ptr<aps::Operation>> OperationMap;

// Appends `operation` and its routing predecessors, transitively (depth
// first, pre-order), that `backlog` holds by id, that are "complete" and
// that `out` does not hold yet. Each operation is expanded once per call.
void getPrevBacklogOperations(const boost::shared_ptr<aps::Operation>& operation, const OperationMap& backlog,
                              OperationList& out);

// "LunMarProcessModule": the whole solve of a glass line, planned around its
// coating operations (spec "膜系", any key). Coating is placed first (by
// priority and coating stock balance, at the latest assignable time); then
// the operations after the fully placed coating work and every "已配对"
// operation go forwards, and the pending operations before coating or those
// followers go backwards, each group first on infinitely large resources
// without transport times and then on the real ones in the order of that
// first result ("已配对" first, then by its start). Coating and followers are
// then placed again by their last result, once more (or, when an
// "inventoryBoundaries" counter is configured, the whole backlog by its
// recorded ends with coating at the latest time), and whatever is still
// open is placed last.
//
// The line is planned forwards whatever the run's direction; the context's
// direction and strategies are given back when the step ends, however it
// ends. Pieces on a resource's fixed timeline are never taken down, merged
// back or placed again: every pass plans what their operations have left,
// around them.
//
// The module chooses no time and no resource: every placement is a solver
// run on a clone of the context, which shares operations and plans; it
// decides which operations each run sees, in which order and direction, and
// which statuses the others carry meanwhile ("feedback" counts as placed,
// "complete" as pending). No solver run gets an operation twice. It removes
// every capacity counter for the rest of the run, and in the inventory mode
// leaves the selection's group tag "镀膜前工序" on the context: later chain
// steps see both. Nothing is caught: a failing run ends the step with what
// was placed so far; the infinite phase gives back the resources' flags, the
// transport table and the operations' own assign strategies however it ends.
// The ordering "compareByTags" comes from the TorVen plug-in: without it the
// binding fails, after "ERROR can not find class 'compareByTags'" on standard
// output, with the module's key path, "infinityOrder.0" and
// "compareByTags miss register".
//
// Two passes are offered beside the solve: the continue pass re-places the
// coating, laminating and insulating lines operation by operation, siblings
// ("id before #") together; the backward adjustment moves placed work and
// its pending predecessors as late as their resources allow, logging
// "tttt:" with each piece's latest end.
//
// Cost: ten solver runs (nine in the inventory mode), each over its group,
// every "solver4Rule" run first tabling the context's plan units; the
// routing walks expand each operation once per walk. The continue pass runs
// one solve per operation on the lines. benchmarks/
// LunMarProcessBenchmark.cpp: 10^4 operations in about a second.
class LunMarProcessModule : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  typedef libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> Solver;

  static const char* ClassName() { return "LunMarProcessModule"; }
  // The built-in "solver": "solver4Rule" re-sorting after every placement,
  // splitting, with "forcingSSEE" before each placement.
  static const char* const kSolver;
  // The placement solver of the infinite phase and the left operations: as
  // kSolver without re-sorting; made anew at every binding.
  static const char* const kSplitSolver;

  LunMarProcessModule();
  ~LunMarProcessModule() override;

  // "solver" and "reverseAdjustSolver" (one member naming a "Module"; absent
  // or null keeps the one set, and the built-in one is made only when none
  // is set).
  void setBind(objweave::Binder* binder, bool decoding);
  void processSpec(aps::ApsContext* context) override;

  // ---- selection ----------------------------------------------------------
  OperationList getDumoOperations(const OperationList& operations) const;
  // Top-level coating operations with nothing left to place.
  OperationList getDumoAssignedOperations(const OperationList& operations) const;
  OperationMap toMap(const OperationList& operations) const;
  void resetStatus(const OperationList& operations) const;
  bool isInventoryMode(const std::vector<boost::shared_ptr<kernel::ICounter>>& counters) const;
  void processLeftOperations(const OperationList& operations, aps::ApsContext* context) const;

  // ---- coating and neighbours ---------------------------------------------
  void processDuMo(const OperationList& coating, const OperationMap& backlog, aps::ApsContext* context) const;
  // The followers placed, each once, in order of first reach.
  std::vector<aps::Operation*> processOperationsAfterDumo(const OperationList& placedCoating,
                                                          const OperationMap& backlog, aps::ApsContext* context) const;
  void processOperationsBeforeAssigned(const std::vector<aps::Operation*>& from, const OperationMap& backlog,
                                       aps::ApsContext* context) const;

  // ---- two phases on infinite resources -------------------------------------
  void infinityProcess(const OperationList& operations, aps::ApsContext* context, aps::DirectionEnum::Type direction,
                       const std::string& name) const;
  // Records of the current placements; fed-back input pieces keep theirs.
  void refreshLashScheduleInfo(const OperationList& operations) const;
  // The listed operations tagged "中空" and "feedback" share one "Last"
  // strategy for `direction`.
  void setOpAssignStrategy(const OperationList& operations, aps::DirectionEnum::Type direction) const;
  void fixAssignStrategy(const OperationList& operations, boost::shared_ptr<aps::OperationAssignStrategy> strategy) const;

  // ---- re-placement ---------------------------------------------------------
  void adjustOperations(const OperationList& operations, aps::ApsContext* context, const std::string& name) const;
  void adjustOperationsAfterDumo(const OperationList& placedCoating, const OperationMap& backlog,
                                 aps::ApsContext* context) const;
  void inventoryProcess(aps::ApsContext* context, const OperationList& coating) const;
  // Takes every piece of the listed operations down but the frozen ones.
  void unassignOperations(const OperationList& operations, const algorithm::FrozenWork& frozen) const;
  void assignByLastInfo(const aps::ApsContext* context) const;
  void adjustOperationsBeforeDumo(const OperationList& coating, const OperationMap& backlog,
                                  aps::ApsContext* context) const;
  void adjustOperationsWithoutDumo(aps::ApsContext* context) const;

  // ---- continue pass ---------------------------------------------------------
  void processContinue(aps::ApsContext* context) const;
  void processContinueByResources(aps::ApsContext* context,
                                  const std::vector<boost::shared_ptr<aps::Resource>>& resources) const;
  void unAssignOperations(std::vector<aps::Operation*> operations) const;
  void updateLastInfo(aps::Operation* operation) const;
  void reAssignOperations(aps::ApsContext* context, std::vector<aps::Operation*> operations) const;

  // ---- backward adjustment ---------------------------------------------------
  // Repeated operations of `operations` count once.
  void reverseAdjustOperationsWithPrev(const OperationList& operations, const OperationMap& backlog,
                                       aps::ApsContext* context) const;
  void updateLatestEndTime(const std::list<aps::Solution*>& plans) const;

  const boost::shared_ptr<Solver>& getSolver() const { return solver_; }
  const boost::shared_ptr<Solver>& getSplitSolver() const { return splitSolver_; }
  const boost::shared_ptr<Solver>& getReverseAdjustSolver() const { return reverseAdjustSolver_; }
  void setSolver(boost::shared_ptr<Solver> solver) { solver_ = std::move(solver); }
  void setSplitSolver(boost::shared_ptr<Solver> solver) { splitSolver_ = std::move(solver); }
  void setReverseAdjustSolver(boost::shared_ptr<Solver> solver) { reverseAdjustSolver_ = std::move(solver); }

 private:
  boost::shared_ptr<Solver> solver_;
  boost::shared_ptr<Solver> reverseAdjustSolver_;
  boost::shared_ptr<Solver> splitSolver_;
};

}  // namespace lunmar
