/*
 * Improves a finished plan by local search. Each round scores the placed operations in parallel,
 * lets a roulette draw one from the lowest scores, widens it to its configured group and runs the
 * optimizers on each member. Two records link the rounds: `triedIds` keeps members without gain
 * out of the draw until a gain clears it, and `pickCounts` changes their weight for the whole run.
 * `setBind` creates the evaluation function, so it must run before `optimize`. The search ends
 * when nothing can be drawn or enough turns in a row bring no gain.
 */
#include "algorithm/localOptimizer/LocalOptimizer.h"

#include <algorithm>
#include <exception>
#include <future>
#include <sstream>
#include <thread>

#include <boost/make_shared.hpp>
#include <boost/optional.hpp>
#include <json/value.h>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "algorithm/localOptimizer/MainResourcesLimit.h"
#include "algorithm/localOptimizer/evaluationFunction/EvaluationFunction.h"
#include "algorithm/localOptimizer/optimizer/OptimizerBase.h"
#include "algorithm/registers/BinderRegisterMerge.h"
#include "algorithm/registers/OptimizerModules.h"
#include "kernel/kernel/ApsContext.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/WorkSchedule.h"
#include "kernel/utility/WorkerPool.h"
#include "libkestrel/utility/Roulette.h"
#include "module/plan/FrozenWork.h"
#include "objweave/Binder.h"

namespace algorithm {

namespace {

// On a resource's plan: what the search can score, draw and move.
bool placedForLocalSearch(const aps::Operation& operation) {
  const boost::shared_ptr<aps::OperationSchedule>& schedule = operation.getSchedule();
  return schedule && !schedule->getAssignedResources().empty() && schedule->mainResource() &&
         schedule->mainResource()->resource();
}

// Empty when the candidate must not enter the draw; otherwise its score and the candidate.
typedef boost::optional<std::pair<double, aps::Operation*>> LocalSearchScore;

}  // namespace

LocalOptimizer::LocalOptimizer() = default;

LocalOptimizer::~LocalOptimizer() = default;

void LocalOptimizer::setBind(objweave::Binder* binder, bool decoding) {
  static const Json::Value kNoOptimizers(Json::arrayValue);
  static const std::uint64_t kTen = 10;
  static const std::vector<std::set<std::string>> kNoPairs;
  {
    // The merge comes before the optimizers are bound, and its result lives until the block
    // closes, after that binding.
    const BinderRegisterMerge named = mergeIntoBinderRegister(binder, aps::Singleton<OptimizerModules>::instance());
    binder->bindDynamicTypeImp("optimizers", optimizers, &kNoOptimizers);
  }
  binder->bind("stopCountWithoutBatterSolutions", stopCountWithoutBatterSolutions, &kTen);
  binder->bind("maxCountForRoulette", maxCountForRoulette, &kTen);
  binder->bind("optimizeOperationsInPairs", optimizeOperationsInPairs, &kNoPairs);
  const boost::shared_ptr<EvaluationFunction> composite = boost::make_shared<EvaluationFunction>();
  // The member and `composite` share one object, so the binding below fills the function that the
  // search later scores with.
  evaluationFunction = composite;
  composite->setBind(binder, decoding);
}

// Filters the candidates on the calling thread, scores them on the pool and returns the lowest
// scores in ascending order. Operations with equal scores are kept together, so the result can be
// longer than `maxCountForRoulette`.
LocalOptimizer::ScoredOperations LocalOptimizer::getKMinScoreOperations(const std::vector<aps::Operation*>& candidates,
                                                                        const aps::ApsContext* context,
                                                                        const TriedIds& triedIds) const {
  const boost::posix_time::ptime windowBegin = context->beginTime();
  // A frozen piece stays where it stands: it is never work to move.
  const FrozenWork frozen(*context);
  std::vector<aps::Operation*> eligible;
  for (aps::Operation* candidate : candidates) {
    if (triedIds.count(candidate->getId()) || !placedForLocalSearch(*candidate)) continue;
    if (frozen.isFrozen(*candidate)) continue;
    aps::OperationSchedule& schedule = *candidate->getSchedule();
    if (schedule.beginTime() < windowBegin) continue;
    // A batch furnace's plan is not a sequence one operation can move in.
    if (schedule.mainResource()->resource()->getType() == aps::Resource::FURNACE) continue;
    // Scores may read the routing bounds; the tasks must find them fresh and only read.
    if (schedule.getSchedule(aps::ScheduleTypeEnum::processSchedule)) schedule.updateForwardProperties();
    eligible.push_back(candidate);
  }

  const aps::IEvaluationFunction* evaluation = evaluationFunction.get();
  const std::vector<boost::shared_ptr<OptimizerBase>>* movers = &optimizers;
  const auto scoreOne = [context, evaluation, movers](aps::Operation* candidate) -> LocalSearchScore {
    const double score = evaluation->getScore(candidate, context);
    // A score of exactly zero takes the candidate out of the draw.
    if (score == 0.0) return LocalSearchScore();
    const boost::shared_ptr<aps::Operation> shared = candidate->shared_from_this();
    for (const boost::shared_ptr<OptimizerBase>& optimizer : *movers) {
      // One optimizer that cannot adjust the operation is enough to drop it, since a drawn
      // operation is passed to all of them.
      if (!optimizer->adjustable(shared)) return LocalSearchScore();
    }
    return std::make_pair(score, candidate);
  };
  // A few stretches of candidates per worker: a task per candidate would
  // cost more in hand-over than many scores do.
  const std::size_t stretches = std::min<std::size_t>(
      eligible.size(), 4 * static_cast<std::size_t>(std::max(1u, std::thread::hardware_concurrency())));
  std::vector<std::future<std::vector<LocalSearchScore>>> tasks;
  tasks.reserve(stretches);
  libkestrel::ThreadPool& pool = scoringPool ? *scoringPool : aps::workerPool();
  for (std::size_t stretch = 0; stretch < stretches; ++stretch) {
    // These bounds leave no gap and no overlap: 10 candidates in 4 stretches split at 0, 2, 5, 7
    // and 10. No stretch is empty, because there are never more stretches than candidates.
    const std::size_t from = eligible.size() * stretch / stretches;
    const std::size_t to = eligible.size() * (stretch + 1) / stretches;
    // The tasks read straight from the storage of `eligible`, so the vector must not change or go
    // away until every future has been collected.
    aps::Operation* const* first = eligible.data() + from;
    tasks.push_back(pool.commit([first, to, from, scoreOne]() {
      std::vector<LocalSearchScore> scores;
      scores.reserve(to - from);
      for (std::size_t at = 0; at < to - from; ++at) scores.push_back(scoreOne(first[at]));
      return scores;
    }));
  }
  // Every task ends before the first failure leaves: they read this plan.
  std::map<double, std::vector<aps::Operation*>> groups;
  std::exception_ptr failure;
  for (std::future<std::vector<LocalSearchScore>>& task : tasks) {
    try {
      // Results are merged on this thread in the order the tasks were created. The map therefore
      // needs no lock, and the order within a group does not depend on which task finishes first.
      for (const LocalSearchScore& scored : task.get()) {
        if (scored) groups[scored->first].push_back(scored->second);
      }
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);

  ScoredOperations lowest;
  for (const auto& group : groups) {
    for (aps::Operation* operation : group.second) lowest.emplace_back(operation, group.first);
    // The size is tested after a whole group is added. With a limit of 10, groups of 6, 5 and 3
    // stop at 11; groups of 6 and 4 make exactly 10, so the next group is added too.
    if (lowest.size() > maxCountForRoulette) break;
  }
  return lowest;
}

// Draws one operation from the lowest scores after adjusting the weights of those picked before
// without gain. Returns null when no candidate is left.
aps::Operation* LocalOptimizer::getMinScoreOperation(const std::vector<aps::Operation*>& candidates,
                                                     const aps::ApsContext* context, const PickCounts& pickCounts,
                                                     const TriedIds& triedIds, libkestrel::Roulette& roulette) const {
  ScoredOperations lowest = getKMinScoreOperations(candidates, context, triedIds);
  if (lowest.empty()) return nullptr;
  // Must be read before the sort below, while the lowest score is still at the front.
  const double minScore = lowest.front().second;
  // Ordering by id gives the roulette a sequence that does not depend on how the scores rank.
  std::stable_sort(lowest.begin(), lowest.end(),
                   [](const std::pair<aps::Operation*, double>& a, const std::pair<aps::Operation*, double>& b) {
                     return a.first->getId() < b.first->getId();
                   });
  std::ostringstream text;
  for (std::pair<aps::Operation*, double>& entry : lowest) {
    const auto count = pickCounts.find(entry.first->getId());
    // With a lowest score of 2, an operation scoring 4 weighs 5.2 after one to nine picks and 6
    // from the tenth on, where its own score no longer matters. The factor does not build up,
    // because the scores are computed anew for each draw.
    if (count != pickCounts.end() && count->second >= 10) {
      entry.second = 3.0 * minScore;
    } else if (count != pickCounts.end() && count->second >= 1) {
      entry.second *= 1.3;
    }
    text << entry.first->getId() << ":" << entry.second << "\n";
  }
  aps::Operation* drawn =
      roulette.get(lowest, [](const std::pair<aps::Operation*, double>& entry) { return entry.second; }).first;
  LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), "当前候选工序评分:" << text.str());
  return drawn;
}

// Configured sets name whole operations, while the drawn one is a split part. The lookup therefore
// goes up to the parent, across to the operations in its sets and down to their placed parts.
std::vector<aps::Operation*> LocalOptimizer::getPairOperations(
    aps::Operation* operation, const std::map<std::string, aps::Operation*>& idMap) const {
  std::vector<aps::Operation*> grouped;
  const boost::shared_ptr<aps::Operation> parent = operation->getParentOperationPtr();
  if (parent) {
    for (const std::set<std::string>& ids : optimizeOperationsInPairs) {
      if (!ids.count(parent->getId())) continue;
      for (const std::string& id : ids) {
        const auto found = idMap.find(id);
        if (found != idMap.end()) grouped.push_back(found->second);
      }
    }
  }
  // Without a parent, or with a parent in no set, the operation is worked on alone.
  if (grouped.empty()) return {operation};
  std::vector<aps::Operation*> members;
  for (aps::Operation* whole : grouped) {
    for (const boost::shared_ptr<aps::Operation>& part : whole->getSplittedOperations()) {
      if (placedForLocalSearch(*part)) members.push_back(part.get());
    }
  }
  // Can be empty when no part of the group is placed; the caller handles that case.
  return members;
}

// Runs the search on `context` and changes its plan in place. The optimizers are initialised
// first, and the mean score taken before the search is the base for the total gain logged at the
// end.
void LocalOptimizer::optimize(aps::ApsContext* context) const {
  for (const boost::shared_ptr<OptimizerBase>& optimizer : optimizers) optimizer->init(context);
  libkestrel::Roulette roulette(0);

  const double initial = evaluationFunction->getScoreMean(context->getOriginalSubOperations(), context);
  LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), "初始分数为:" << initial);

  for (aps::Operation* operation : context->getSubOperations()) {
    const boost::shared_ptr<aps::OperationSchedule>& schedule = operation->getSchedule();
    if (!schedule || schedule->getAssignedResources().empty()) continue;
    const boost::shared_ptr<aps::IOperation::LastScheduleInfo> last =
        boost::make_shared<aps::IOperation::LastScheduleInfo>();
    // Both times stay unset, so the record carries only the main resource the operation stood on
    // before the search.
    last->processStart = boost::posix_time::ptime(boost::posix_time::not_a_date_time);
    last->processEnd = boost::posix_time::ptime(boost::posix_time::not_a_date_time);
    last->resourceIds.insert(schedule->mainResource()->getKeyStr());
    operation->setLastScheduledInfo(last);
  }
  const FrozenWork frozen(*context);
  std::map<std::string, aps::Operation*> idMap;
  for (const boost::shared_ptr<aps::Operation>& operation : context->operations) idMap[operation->getId()] = operation.get();

  TriedIds triedIds;
  PickCounts pickCounts;
  std::uint64_t withoutGain = 0;
  std::uint64_t turn = 0;
  double previous = initial;
  std::string worked;
  // The limit is tested only between rounds, so at least one round runs. With a limit of 10 and
  // groups of four that never gain, the count goes 4, 8, 12 and the search stops at 12.
  do {
    aps::Operation* drawn =
        getMinScoreOperation(context->getSubOperations(), context, pickCounts, triedIds, roulette);
    if (!drawn) break;
    std::vector<aps::Operation*> members = getPairOperations(drawn, idMap);
    // The drawn operation is placed: a group whose parts are all off the plan still works on it.
    if (members.empty()) members.push_back(drawn);
    for (aps::Operation* member : members) {
      // Group mates did not pass the filter of the draw, so a frozen one can appear here. The list
      // was also built before earlier members were worked on, so placement is tested again.
      if (!placedForLocalSearch(*member) || frozen.isFrozen(*member)) continue;
      // Stays in force until this member's turn ends, and so covers every optimizer below.
      const MainResourcesLimit limit(member->getSchedule()->mainResource()->resource().get());
      worked += member->getId() + ":";
      // Starts from the last known plan score and goes through the optimizers in order; what it
      // holds afterwards is compared with `previous`.
      double score = previous;
      for (const boost::shared_ptr<OptimizerBase>& optimizer : optimizers) {
        optimizer->optimize(member, context, evaluationFunction.get(), score);
      }
      const double growth = OptimizerBase::relativeGain(previous, score);
      LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), "第[" << turn << "]轮优化,整体初始评分:" << previous
                                                          << " 最终评分:" << score << " 增长率:" << growth);
      previous = score;
      if (growth > 0) {
        // A gain changes the plan, so operations that brought nothing before may be worth another
        // try. `pickCounts` is kept, and their changed weights stay.
        triedIds.clear();
        withoutGain = 0;
      } else {
        ++withoutGain;
        // Keeps the operation from being drawn again until the next gain, though it can still be
        // worked on as part of another operation's group.
        triedIds.insert(member->getId());
        ++pickCounts[member->getId()];
      }
      context->dump4Debug(context->dumpDir + "/" + std::to_string(turn));
      // Counts members worked on rather than draws, so each one gets its own debug dump and log
      // number.
      ++turn;
    }
  } while (withoutGain < stopCountWithoutBatterSolutions);

  LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), "调整工序:" << worked);
  // Scored afresh over the same operations as the initial mean, so the two values can be compared.
  const double final = evaluationFunction->getScoreMean(context->getOriginalSubOperations(), context);
  LOG4CPLUS_INFO(log4cplus::Logger::getRoot(), "整体初始评分:" << initial << " 最终评分:" << final
                                                           << " 增长率:" << OptimizerBase::relativeGain(initial, final));
}

}  // namespace algorithm
