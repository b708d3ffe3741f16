#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "objweave/Object.h"

namespace aps {
class ApsContext;
class IEvaluationFunction;
class Operation;
}  // namespace aps

namespace libkestrel {
class Roulette;
class ThreadPool;
}  // namespace libkestrel

namespace objweave {
class Binder;
}

namespace algorithm {

class OptimizerBase;

// A randomised local search over a finished plan. Each iteration scores
// every placed split operation with the composite "evaluationFunctions",
// keeps those an optimiser could move (not frozen, not scored 0, not tried
// since the last gain, not before the window, not on a batch furnace, let
// move by every optimiser), and draws one among the lowest scores by roulette:
// lower penalties weigh more, and operations worked on without gain weigh
// less (x1.3 after 1-9 such turns, 3 x the lowest score after 10). The
// drawn operation, widened to the split operations of its configured group
// ("optimizeOperationsInPairs", parent ids; frozen pieces left out), is
// handed member by member to every optimiser ("optimizers", kinds of
// `OptimizerModules`) with the
// search's mean score, which an accepted trial raises. The search ends
// after "stopCountWithoutBatterSolutions" members in a row without gain
// (at least one iteration runs), or when nothing is left to draw.
//
// Gain is `OptimizerBase::relativeGain` of the mean: a shrinking magnitude,
// for negative penalties and positive costs alike; not a number is no
// gain. Every run initialises the optimisers and their validators and
// seeds its roulette with 0, so one plan with one configuration gives one
// result, on any number of threads and in any run of a process. Scoring runs
// on the process-wide worker pool; the tasks only read (each candidate's
// routing bounds are refreshed beforehand on the search's thread), and
// results are taken in candidate order, an exception of a task after all
// tasks ended. Moves run on the calling thread.
class LocalOptimizer : public objweave::Object {
 public:
  typedef std::vector<std::pair<aps::Operation*, double>> ScoredOperations;
  typedef std::unordered_map<std::string, std::uint64_t> PickCounts;
  typedef std::unordered_set<std::string> TriedIds;

  LocalOptimizer();
  ~LocalOptimizer() override;

  // "optimizers", "stopCountWithoutBatterSolutions", "maxCountForRoulette",
  // "optimizeOperationsInPairs", then the composite's "evaluationFunctions"
  // (required) from the same object.
  void setBind(objweave::Binder* binder, bool decoding);

  // Changes the plan in place through the optimisers.
  void optimize(aps::ApsContext* context) const;

  // The eligible candidates by ascending score, whole score groups until
  // more than "maxCountForRoulette" are held; within a group, candidate
  // order.
  ScoredOperations getKMinScoreOperations(const std::vector<aps::Operation*>& candidates,
                                          const aps::ApsContext* context, const TriedIds& triedIds) const;
  // The drawn candidate, or null when none is eligible.
  aps::Operation* getMinScoreOperation(const std::vector<aps::Operation*>& candidates, const aps::ApsContext* context,
                                       const PickCounts& pickCounts, const TriedIds& triedIds,
                                       libkestrel::Roulette& roulette) const;
  // The placed split operations of every configured group holding the
  // operation's parent, group by group; the operation alone when none does.
  std::vector<aps::Operation*> getPairOperations(aps::Operation* operation,
                                                 const std::map<std::string, aps::Operation*>& idMap) const;

  const std::vector<boost::shared_ptr<OptimizerBase>>& getOptimizers() const { return optimizers; }
  std::uint64_t getStopCount() const { return stopCountWithoutBatterSolutions; }
  std::uint64_t getRouletteSize() const { return maxCountForRoulette; }
  const std::vector<std::set<std::string>>& getPairs() const { return optimizeOperationsInPairs; }
  const boost::shared_ptr<aps::IEvaluationFunction>& getEvaluationFunction() const { return evaluationFunction; }

  // Scores on `pool` instead of the process-wide one (null: that one); the
  // pool must outlive every `optimize` call.
  void setScoringPool(libkestrel::ThreadPool* pool) { scoringPool = pool; }

 private:
  boost::shared_ptr<aps::IEvaluationFunction> evaluationFunction;
  std::vector<boost::shared_ptr<OptimizerBase>> optimizers;
  std::vector<std::set<std::string>> optimizeOperationsInPairs;
  std::uint64_t stopCountWithoutBatterSolutions = 10;
  std::uint64_t maxCountForRoulette = 10;
  libkestrel::ThreadPool* scoringPool = nullptr;
};

}  // namespace algorithm
