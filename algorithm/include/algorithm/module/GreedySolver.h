#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "algorithm/greedy/OperationWithCode.h"
#include "algorithm/greedy/OperationWithCodeWrapper.h"
#include "algorithm/greedy/SolutionWithValue.h"
#include "algorithm/kpi/KPICalculator.h"
#include "algorithm/kpi/solution/KPICalculator4Solution.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/DirectionEnum.h"
#include "kernel/strategy/CompareStrategy.h"
#include "kernel/strategy/OperationCompareParameter.h"
#include "libkestrel/module/ModuleProcessor.h"

namespace libkestrel {
class ThreadPool;
}

namespace objweave {
class Binder;
}

namespace algorithm {

class PlacedBacklog;

// "greedySolver": improves a finished plan by a population search over
// priority orders of the sub-operations. Each individual ranks every
// sub-operation; decoding places private copies in rank order at their
// earliest free time, and the plan is scored by the weighted KPIs of
// "kpiTarget" (larger is better). Every round each member draws random
// partners and cuts in turn, and each child is bred, decoded and scored by a
// task of its own on the process-wide worker pool (one child's decode is the
// unit of work, so the workers stay busy to the round's end); the better
// half stays and roulette picks fill up the population; the search stops
// after "iteratorCount" rounds or when the best score stalls. What a round
// drops is freed by the thread that decoded it, at the start of that
// thread's next task.
//
// Cost of a round: population x draws x 2 decodes, each O(n log n) for the
// order (ReadyGenes) plus the placements, one copy of every operation, its
// plan unit and work order, and O(n) to count what the plan places; the
// main thread only draws, sorts and picks.
// A child is copied straight from its parent's individual, so its genes
// never hold (and never change the counts of) the parent's operations that
// other workers copy at the same time; every gene of a run points at one
// comparator, which a decode hands to the placement helper once, through a
// holder per individual, so gene copies count on the individual's holder;
// the small objects come from the per-thread stashes of the object pools,
// which count live objects per thread (kernel/obj/ObjectPool.h); a plan is
// freed on the thread whose allocator heap holds it. What workers still
// count in common are the records an operation's copy shares with its
// source (record, parent, plan-unit and parent weak counts) and the
// comparator's count once per individual.
// Measured by BM_GreedyRounds and BM_GreedySolver in
// benchmarks/GreedySolverBenchmark.cpp.
//
// The best plan replaces the context's only when it scores strictly better
// than every plan the search started from, the current plan included, so
// the module never makes a plan worse by its own measure; and a plan that
// places less of some backlog operation than the current plan does
// (PlacedBacklog, the check the re-planning modules share) ranks below
// every plan that does not and never wins, whatever its score. Every unit a
// decode leaves carries a reason. Frozen work (what FrozenWork calls frozen)
// is not re-planned and stays in every candidate as a placed copy, so a
// commit can neither drop nor overlap it, and it bounds its routing
// neighbours in every decode as it does in the plan. A run depends only on the plant and the settings:
// children are merged by member index, sorts are stable and every random
// engine is seeded per run, so any number of workers commits the same plan.
class GreedySolver : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  struct StopParam {
    std::uint64_t iteratorCount = 10;
    double kpiMinChange = 0.001;
    // Each key defaults by itself: "iteratorCount" 10, "kpiMinChange" 0.0001.
    void setBind(objweave::Binder* binder, bool decoding);
  };
  typedef KPICalculator<KPICalculator4Solution> KpiContainer;
  typedef SolutionWithValue::KpiList KpiList;
  typedef std::vector<SolutionWithValue::Ptr> Population;

  GreedySolver();
  ~GreedySolver() override;

  void setBind(objweave::Binder* binder, bool decoding);
  void processSpec(aps::ApsContext* context) override;

  // The initial population, best first, at most "solutionCount" members:
  // the current plan, its order re-decoded, and random orders.
  Population genInitSolutions(aps::ApsContext* context);
  // Decodes and scores; empty when the context has no resources.
  SolutionWithValue::Ptr genSolutions(OperationWithCodeWrapper::Ptr individual, const aps::ApsContext& context,
                                      const KpiList& kpis) const;
  // Scores an individual already decoded; empty when it has no plans.
  SolutionWithValue::Ptr getSolutions(const aps::ApsContext& context, OperationWithCodeWrapper::Ptr individual,
                                      const KpiList& kpis) const;
  // The weighted sum of the "kpiTarget" calculators for a scored plan, as
  // `getSolutions` scores it; 0 without calculators.
  double getKpi(const SolutionWithValue& scored, const aps::ApsContext& context) const;
  // How many distinct operations with a placement the plans list.
  static double calKpi(const std::vector<boost::shared_ptr<aps::Solution>>& plans);
  // Removes and returns the first gene whose routing predecessors
  // ("Positive") or successors ("Reverse") are all placed; empty when none.
  static OperationWithCode::Ptr selectAndPop(OperationWithCode::List& genes, aps::DirectionEnum::Type direction);
  void setSortStrategyForResource(OperationWithCode::List& genes) const;
  // The sub-operations the search re-plans: all but those frozen on a
  // resource's fixed timeline, which keep their place in every candidate.
  static std::vector<aps::Operation*> movableSubOperations(const aps::ApsContext& context,
                                                          std::vector<aps::Operation*>* frozen = nullptr);
  // What one crossover task hands to its round: its children best first,
  // only the better half of more than five.
  static void keepBestChildren(Population& children);

  // The rounds run on the process-wide pool unless a caller hands one of its
  // own (null returns to the process-wide one); not owned.
  void setThreadPool(libkestrel::ThreadPool* pool) { pool_ = pool; }

  std::uint64_t solutionCount = 200;
  std::uint64_t iteratorCount = 300;
  StopParam stopParam;
  std::uint64_t intersectCountForNode = 1;
  bool intersectionTwo = true;
  std::vector<boost::shared_ptr<aps::CompareStrategy<aps::OperationCompareParameter>>> initOperationCompares;
  boost::shared_ptr<KpiContainer> kpiTarget;
  boost::shared_ptr<OperationWithCode::ResourceComparator> sortStrategyForResource;

 private:
  class ProgressBar;

  // One child of a round: the genes of member `parent` whose positions
  // [begin, end) take the relative order of member `other`'s genes there
  // (each keeping its own set of ranks); `advances` is how many partner
  // draws the child's task reports to the round's bar.
  struct Child {
    std::size_t parent;
    std::size_t other;
    std::size_t begin;
    std::size_t end;
    std::size_t advances;
  };
  // A member's partner draws and cuts for one round, in draw order, A before
  // B per draw; the engine is seeded with `seed`. O(draws), no genes copied.
  std::vector<Child> drawChildren(int member, std::uint64_t seed, std::size_t populationSize,
                                  ProgressBar& progress) const;
  // Clones the parent's genes, re-ranks the child's range and decodes and
  // scores the result; reads the population only.
  SolutionWithValue::Ptr breed(const Child& child, const Population& population, const aps::ApsContext& context,
                               const KpiList& kpis) const;
  // Drops these references, each on the thread that made its plan: the
  // calling thread's own at once, the others' into that thread's grave,
  // which the thread empties when it starts its next task (freeOwnGrave).
  void bury(Population dead);
  void freeOwnGrave();
  // At the end of a run: a task per grave, each emptying the grave of the
  // thread it runs on; what is left is dropped here.
  void emptyGraves();
  void commit(aps::ApsContext* context, const SolutionWithValue::Ptr& winner);
  // Takes down what the plan in `context` places of each backlog operation
  // and where each gene's and frozen piece's units count.
  void countStartPlan(const aps::ApsContext& context, const std::vector<aps::Operation*>& genes);
  // Whether a decoded individual places at least as much of every backlog
  // operation as the start plan; true before countStartPlan. O(genes).
  bool placesAsMuchAsStart(const OperationWithCodeWrapper& individual) const;
  libkestrel::ThreadPool& pool() const;

  libkestrel::ThreadPool* pool_ = nullptr;
  std::mutex gravesMutex_;
  std::map<std::thread::id, Population> graves_;
  OperationWithCodeWrapper::FixedWork fixedWork_;
  // What the last commit handed to the context and what it replaced.
  struct Kept {
    SolutionWithValue::Ptr winner;
    std::vector<boost::shared_ptr<aps::Operation>> replaced;
  };
  Kept kept_;
  std::size_t subOperationCount_ = 0;
  // The start plan's placed units per backlog operation; the tally slot of
  // each gene position's operation and of each frozen piece's, by id.
  std::unique_ptr<PlacedBacklog> startPlaced_;
  std::vector<std::size_t> geneSlots_;
  std::map<std::string, std::size_t> frozenSlots_;
};

// A comparator holding the one resource strategy "lastScheduled".
boost::shared_ptr<OperationWithCode::ResourceComparator> generateResourceStrategy();

}  // namespace algorithm
