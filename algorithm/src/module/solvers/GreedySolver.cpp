/*
 * Searches for a better order in which to place the movable sub-operations, by a genetic algorithm
 * over rank lists. genInitSolutions turns the current plan and random orders into scored
 * candidates; each round in processSpec draws crossing recipes, breeds and decodes them on the
 * pool, then keeps the best plus some drawn by roulette. A candidate is a copy, so the context's
 * plan stays as it was until commit writes a winner back. The fixed-work record, the gene count
 * and the start plan's slots are set in genInitSolutions and read by worker tasks later, so they
 * must be complete before a candidate is decoded.
 */
#include "algorithm/module/GreedySolver.h"

#include <algorithm>
#include <future>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>

#include <boost/make_shared.hpp>
#include <boost/random/mersenne_twister.hpp>
#include <boost/random/uniform_int_distribution.hpp>
#include <json/value.h>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "algorithm/greedy/PopulationMemory.h"
#include "algorithm/greedy/RankExchange.h"
#include "algorithm/greedy/ReadyGenes.h"
#include "algorithm/module/ProgressDisplay.h"
#include "algorithm/strategy/DefaultAssignStrategy.h"
#include "algorithm/strategy/OperationAssignStrategy4FreeTime.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Schedule.h"
#include "kernel/obj/Solution.h"
#include "kernel/strategy/ResourceCompareStrategy.h"
#include "kernel/utility/OperationAssignHelperWithoutSplit.h"
#include "kernel/utility/WorkerPool.h"
#include "libkestrel/utility/Roulette.h"
#include "libkestrel/utility/ThreadPool.h"
#include "module/plan/FrozenWork.h"
#include "module/plan/PlacedBacklog.h"
#include "module/plan/UnplacedReasons.h"
#include "objweave/objweave.h"

namespace algorithm {

namespace {

log4cplus::Logger greedyLog() { return log4cplus::Logger::getRoot(); }

// "(" each entry "," ")," for the first eleven members.
std::string greedyFormatPopulation(const GreedySolver::Population& population) {
  std::ostringstream text;
  for (std::size_t i = 0; i < population.size() && i < 11; ++i) {
    text << "(";
    for (const double value : population[i]->values) text << value << ",";
    text << "),";
  }
  return text.str();
}

// The sum over the calculators, in list order, of each one's figure for the
// scored plan times its weight; 0 without calculators.
double greedyWeightedKpi(const SolutionWithValue& scored, const aps::ApsContext& context,
                         const GreedySolver::KpiList& kpis) {
  // The calculators get a pointer to the work orders, so the empty list has to outlive the call
  // that builds the parameter. Being a function static, it is also initialised once even when
  // several workers score at the same time.
  static const std::vector<boost::shared_ptr<aps::WorkOrder>> kNoWorkOrders;
  KPICalculator4Solution::Parameter parameter;
  parameter.solutions = &scored.solutions;
  parameter.resources = &context.resources;
  parameter.context = &context;
  parameter.workOrders = scored.individual ? &scored.individual->workOrders : &kNoWorkOrders;
  double sum = 0.0;
  for (const boost::shared_ptr<KPICalculator4Solution>& kpi : kpis) {
    // Figures of 4 and 10 with weights 1 and 0.5 give 4 + 5 = 9. A null entry in the list is
    // skipped and adds nothing.
    if (kpi) sum += kpi->calculate(parameter) * kpi->weight;
  }
  return sum;
}

// Plans that place as much as the start plan first, each part best first by
// score: a plan that drops placed work ranks below every plan that keeps it.
void greedySortBestFirst(GreedySolver::Population& population) {
  // Stable, so plans that compare equal keep their incoming order. The callers fill that order by
  // draw or member index rather than by finishing time, which keeps the ranking independent of how
  // the tasks were spread over threads.
  std::stable_sort(population.begin(), population.end(),
                   [](const SolutionWithValue::Ptr& a, const SolutionWithValue::Ptr& b) {
                     if (a->placesAsMuch != b->placesAsMuch) return a->placesAsMuch;
                     return SolutionWithValue::compareMoreWithValue(a, b);
                   });
}

const std::vector<std::string>& greedyInitCompareNames() {
  static const std::vector<std::string> names{
      "dueDateForWorkOrder",     "earliestStartForWorkOrder", "priorityForWorkOrder",
      "receiveDateForWorkOrder", "urgencyForWorkOrder",       "leftCountForOperation",
      "leftProcessDurForOperation", "latestEndForOperation", "earlistStartForOperation",
      "spareTimeForWorkOrder",   "minSlakeTimeForWorkOrder",  "leftDurForWorkOrder",
      "quantityForWorkOrder"};
  return names;
}

}  // namespace

// The round's bar, advanced by every task; one advance at a time.
class GreedySolver::ProgressBar {
 public:
  ProgressBar(std::size_t expected, const libkestrel::Module& drawer) : display_(expected, std::cout, drawer) {}
  void advance() {
    std::lock_guard<std::mutex> lock(mutex_);
    display_.advance();
  }
  void finish() {
    std::lock_guard<std::mutex> lock(mutex_);
    display_.finish();
  }

 private:
  std::mutex mutex_;
  ProgressDisplay display_;
};

// These limits end the search early: processSpec stops once iteratorCount rounds in a row each
// changed the best score by less than kpiMinChange. This count is separate from the solver's own
// iteratorCount, which caps the total number of rounds.
void GreedySolver::StopParam::setBind(objweave::Binder* binder, bool) {
  const std::uint64_t rounds = 10;
  const double change = 0.0001;
  binder->bind("iteratorCount", iteratorCount, &rounds);
  binder->bind("kpiMinChange", kpiMinChange, &change);
}

GreedySolver::GreedySolver() = default;
GreedySolver::~GreedySolver() = default;

// Builds the comparator setBind falls back on when a record names no sortStrategyForResource. It
// holds one strategy, "lastScheduled" with empty settings, created through the RESOURCE_COMPARE
// register in the same way a configured one would be named.
boost::shared_ptr<OperationWithCode::ResourceComparator> generateResourceStrategy() {
  const boost::shared_ptr<OperationWithCode::ResourceComparator> comparator =
      aps::TBQ_SharedNew<OperationWithCode::ResourceComparator>();
  Json::Value settings(Json::objectValue);
  settings["lastScheduled"] = Json::Value(Json::objectValue);
  comparator->strategies.push_back(
      aps::RegistersManager::createObj<boost::shared_ptr<aps::ResourceCompareStrategy>, std::map<std::string, int>>(
          aps::RegistersKey::RESOURCE_COMPARE, settings, nullptr));
  return comparator;
}

// Serves both reading and writing a configuration. When reading, optional members are cleared
// before their bind, so a null afterwards means this record did not supply them and the default
// applies, instead of a value left by an earlier record.
void GreedySolver::setBind(objweave::Binder* binder, bool decoding) {
  const std::uint64_t two = 2;
  binder->bind("solutionCount", solutionCount, &two);
  binder->bind("iteratorCount", iteratorCount, &two);

  const bool reading = dynamic_cast<objweave::JsonDecodeBinder*>(binder->getBinderImp()) != nullptr;
  if (reading) kpiTarget.reset();
  binder->bind("kpiTarget", kpiTarget);
  std::string target = "leadTimeMinimization";
  const std::string defaultTarget = target;
  binder->bind("target", target, &defaultTarget);
  if (reading && !kpiTarget) {
    // The solver's own "calculators", by default the one named by "target".
    Json::Value calculators(Json::arrayValue);
    Json::Value one(Json::objectValue);
    // The key is the bound value of "target", so this has to come after that bind. With "target"
    // set to "x" the default list is one object whose key is "x" and whose settings are empty.
    one[target] = Json::Value(Json::objectValue);
    calculators.append(one);
    const boost::shared_ptr<KpiContainer> own = boost::make_shared<KpiContainer>();
    boost::shared_ptr<objweave::BinderImpBase::Backup> scope =
        binder->getBinderImp()->regClassRegisterWithAutoRollBack(&aps::Singleton<KPIModules>::instance());
    binder->bindDynamicTypeImp("calculators", own->calculators, &calculators);
    kpiTarget = own;
  }

  boost::shared_ptr<StopParam> stop;
  // When writing, the pointer carries a copy of the current limits. When reading it starts null,
  // and if it is still null after the bind the limits go back to a default-constructed StopParam.
  if (!reading) stop = boost::make_shared<StopParam>(stopParam);
  binder->bind("stopParam", stop);
  if (reading) stopParam = stop ? *stop : StopParam();

  const std::uint64_t draws = 10;
  binder->bind("intersectCountForNode", intersectCountForNode, &draws);
  const bool twoCuts = intersectionTwo;
  binder->bind("intersectionTwo", intersectionTwo, &twoCuts);
  if (reading) {
    // A population that cannot fit whatever the plant is refused here, by
    // its key; the plant's own size is judged when the module starts.
    const std::string refusal =
        PopulationMemory::refusal(solutionCount, intersectCountForNode, 0, PopulationMemory::limit());
    if (!refusal.empty()) {
      throw objweave::ParseErrorException("solutionCount", std::to_string(solutionCount) + " " + refusal);
    }
  }

  if (reading) sortStrategyForResource.reset();
  binder->bind("sortStrategyForResource", sortStrategyForResource);
  if (reading && !sortStrategyForResource) sortStrategyForResource = generateResourceStrategy();

  boost::shared_ptr<objweave::BinderImpBase::Backup> scope;
  if (binder->getBinderImp()) {
    scope = binder->getBinderImp()->regClassRegisterWithAutoRollBack(
        &aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::OPERATION_COMPARE));
  }
  Json::Value compares(Json::arrayValue);
  for (const std::string& name : greedyInitCompareNames()) {
    Json::Value one(Json::objectValue);
    one[name] = Json::Value(Json::objectValue);
    compares.append(one);
  }
  if (reading) initOperationCompares.clear();
  binder->bindDynamicTypeImp("initOperationCompares", initOperationCompares, &compares);
  (void)decoding;
}

// Uses the solver's own pool if it has one, otherwise the shared worker pool. Code that waits must
// go through this method too, so that it waits on the pool the tasks were committed to.
libkestrel::ThreadPool& GreedySolver::pool() const { return pool_ ? *pool_ : aps::workerPool(); }

// All genes get the same comparator object, not equal copies. genSolutions compares the pointers
// to decide whether the helper must be initialised again, so sharing one object keeps that to a
// single call per decode.
void GreedySolver::setSortStrategyForResource(OperationWithCode::List& genes) const {
  for (const OperationWithCode::Ptr& gene : genes) gene->resourceStrategy = sortStrategyForResource;
}

// Returns the first gene in list order whose neighbours are all placed: predecessors when planning
// forward, successors otherwise. For a list a, b where a waits for b, the first call hands out b
// and, once b is placed, the next one a. The caller has to sort the list beforehand. A null result
// means the list is empty or everything left is still waiting, and the list is then unchanged.
OperationWithCode::Ptr GreedySolver::selectAndPop(OperationWithCode::List& genes, aps::DirectionEnum::Type direction) {
  for (auto it = genes.begin(); it != genes.end(); ++it) {
    const aps::Operation* operation = (*it)->operation.get();
    const auto& links =
        direction == aps::DirectionEnum::Positive ? operation->getPrev4Routing() : operation->getNext4Routing();
    bool ready = true;
    if (links) {
      for (const aps::Operation* linked : *links) {
        if (linked && !ReadyGenes::placed(linked)) {
          ready = false;
          break;
        }
      }
    }
    if (!ready) continue;
    // Copied before the erase, which invalidates the iterator and destroys the list's own pointer.
    OperationWithCode::Ptr gene = *it;
    genes.erase(it);
    return gene;
  }
  return OperationWithCode::Ptr();
}

// Takes over the individual and wraps its plans with a score. An individual without plans gives
// null, which callers must skip. The thread recorded in madeOn later decides where bury sends the
// plan.
SolutionWithValue::Ptr GreedySolver::getSolutions(const aps::ApsContext& context,
                                                  OperationWithCodeWrapper::Ptr individual,
                                                  const KpiList& kpis) const {
  if (!individual || individual->solutions.empty()) return SolutionWithValue::Ptr();
  const SolutionWithValue::Ptr scored = aps::TBQ_SharedNew<SolutionWithValue>();
  for (const auto& entry : individual->solutions) scored->solutions.push_back(entry.second);
  // The individual has to be in place before the two scoring steps: the start plan comparison
  // reads its genes and the weighted sum reads its work orders. The parameter itself is empty
  // after this move.
  scored->individual = std::move(individual);
  scored->madeOn = std::this_thread::get_id();
  scored->placesAsMuch = placesAsMuchAsStart(*scored->individual);
  scored->values.push_back(greedyWeightedKpi(*scored, context, kpis));
  return scored;
}

double GreedySolver::getKpi(const SolutionWithValue& scored, const aps::ApsContext& context) const {
  return greedyWeightedKpi(scored, context, kpiTarget ? kpiTarget->calculators : KpiList());
}

// Counts distinct operations that have a schedule, independent of the configured calculators. An
// operation occupying two resources appears in two plans but enters the set once, so with one
// further operation the result is 2.
double GreedySolver::calKpi(const std::vector<boost::shared_ptr<aps::Solution>>& plans) {
  std::unordered_set<const aps::Operation*> placed;
  for (const boost::shared_ptr<aps::Solution>& plan : plans) {
    if (!plan) continue;
    for (const aps::Schedule* schedule : plan->getAllSchedules()) {
      const aps::Operation* operation = schedule ? schedule->getOperation() : nullptr;
      if (operation && operation->getSchedule()) placed.insert(operation);
    }
  }
  return static_cast<double>(placed.size());
}

// Decodes a rank list into a plan: genes are taken by ascending priority, ReadyGenes holds back
// those whose predecessors are not placed, and the helper places each in turn. It writes schedules
// and failure reasons into the individual's own operations, so one individual must not be decoded
// by two tasks at once. Without resources or an individual the result is null.
SolutionWithValue::Ptr GreedySolver::genSolutions(OperationWithCodeWrapper::Ptr individual,
                                                  const aps::ApsContext& context, const KpiList& kpis) const {
  if (context.resources.empty() || !individual) return SolutionWithValue::Ptr();
  const auto direction = boost::make_shared<aps::DirectionEnum::Type>(aps::DirectionEnum::Positive);
  const boost::shared_ptr<aps::OperationAssignStrategy> strategy = boost::make_shared<DefaultAssignStrategy>(
      aps::TBQ_SharedNew<OperationAssignStrategy4FreeTime>(direction));
  const boost::shared_ptr<aps::OperationAssignHelperWithoutSplit> helper =
      boost::make_shared<aps::OperationAssignHelperWithoutSplit>();

  // The sort works on a copy of the list. The individual's codes must keep their positions,
  // because placesAsMuchAsStart matches codes[k] with geneSlots_[k] and breed crosses two
  // individuals position by position.
  OperationWithCode::List order = individual->codes;
  std::stable_sort(order.begin(), order.end(), [](const OperationWithCode::Ptr& a, const OperationWithCode::Ptr& b) {
    return a->priority < b->priority;
  });
  unsigned long position = 0;
  ReadyGenes ready(order, aps::DirectionEnum::Positive);
  // The helper is handed a comparator only when it changes: genes share the
  // run's comparators, and each copy of their pointers is an atomic count
  // change on a line every worker writes.
  const OperationWithCode::ResourceComparator* comparator = nullptr;
  bool initialised = false;
  std::vector<const aps::Operation*> handedOut;
  handedOut.reserve(order.size());
  while (const OperationWithCode::Ptr gene = ready.next()) {
    aps::Operation* operation = gene->operation.get();
    handedOut.push_back(operation);
    operation->setAssignedIndex(++position);
    // The flag is needed besides the pointer comparison: a first gene without a comparator would
    // equal the initial null, and the helper would be used without its init.
    if (!initialised || gene->resourceStrategy.get() != comparator) {
      helper->init(gene->resourceStrategy, strategy);
      comparator = gene->resourceStrategy.get();
      initialised = true;
    }
    Json::Value reasons(Json::arrayValue);
    aps::IOperationAssignHelper::Parameter request(operation, context.beginTime(), context.endTime(), nullptr);
    request.failedReasons = &reasons;
    if (!helper->assign(request)) operation->setFailedReason(reasons);
  }
  // A gene never handed out waits for a neighbour the decode left unplaced:
  // it says so, as the rule-based solver's operations do, instead of
  // keeping what its source said in the plan the search started from.
  if (handedOut.size() < order.size()) {
    const std::unordered_set<const aps::Operation*> handed(handedOut.begin(), handedOut.end());
    for (const OperationWithCode::Ptr& gene : order) {
      aps::Operation* operation = gene->operation.get();
      if (handed.count(operation)) continue;
      operation->setFailedReason(Json::Value(Json::arrayValue));
      explainUnplaced(*operation, aps::DirectionEnum::Positive);
    }
  }
  return getSolutions(context, std::move(individual), kpis);
}

// Splits the context's sub-operations into those the search may re-plan and the frozen ones, both
// in the context's order. The frozen list is optional; when given it is emptied first, so it can
// be reused between runs.
std::vector<aps::Operation*> GreedySolver::movableSubOperations(const aps::ApsContext& context,
                                                                std::vector<aps::Operation*>* frozenOut) {
  const std::set<const aps::Operation*> frozen = frozenOperations(context);
  std::vector<aps::Operation*> movable;
  if (frozenOut) frozenOut->clear();
  // A piece that stands for steps of several operations (a linked line
  // placed as one group) is a split part of each of them: one gene.
  std::set<const aps::Operation*> listed;
  for (aps::Operation* operation : context.getSubOperations()) {
    if (!listed.insert(operation).second) continue;
    if (!frozen.count(operation)) {
      movable.push_back(operation);
    } else if (frozenOut) {
      frozenOut->push_back(operation);
    }
  }
  return movable;
}

// Maps every gene and frozen part to the backlog slot its quantity counts for. The genes must come
// in the order of the base list, since geneSlots_ is addressed by gene position, and the call must
// precede the first scoring.
void GreedySolver::countStartPlan(const aps::ApsContext& context, const std::vector<aps::Operation*>& genes) {
  startPlaced_.reset();
  geneSlots_.clear();
  frozenSlots_.clear();
  std::unique_ptr<PlacedBacklog> placed(new PlacedBacklog(context));
  const auto slotOfParent = [&placed](const aps::Operation& piece) {
    const boost::shared_ptr<aps::Operation> parent = piece.getParentOperationPtr();
    // A piece counts for the operation it was cut from; one without a parent counts for itself.
    return placed->slotOf(parent ? parent.get() : &piece);
  };
  geneSlots_.reserve(genes.size());
  for (const aps::Operation* gene : genes) geneSlots_.push_back(slotOfParent(*gene));
  for (const aps::Operation* frozen : fixedWork_.frozen) frozenSlots_[frozen->getId()] = slotOfParent(*frozen);
  // Published last: while startPlaced_ is null, placesAsMuchAsStart answers true without reading
  // the slot tables, so half-filled tables are not used, even if building them throws.
  startPlaced_ = std::move(placed);
}

// Adds up the placed quantity per backlog slot and lets the start plan judge the totals. With
// pieces of 30 and 20 cut from one operation and the second left unplaced, that operation's slot
// holds 30. Working with quantities per parent lets one piece's loss show even when its siblings
// are placed.
bool GreedySolver::placesAsMuchAsStart(const OperationWithCodeWrapper& individual) const {
  if (!startPlaced_ || individual.codes.size() != geneSlots_.size()) return true;
  std::vector<double> tally(startPlaced_->size(), 0.0);
  for (std::size_t k = 0; k < geneSlots_.size(); ++k) {
    const aps::Operation* operation = individual.codes[k]->operation.get();
    if (geneSlots_[k] != PlacedBacklog::npos && ReadyGenes::placed(operation)) {
      tally[geneSlots_[k]] += operation->getQuantity();
    }
  }
  for (const auto& entry : individual.fixedCopies) {
    // Fixed copies are other objects than the context's frozen parts, so they are matched by id
    // rather than by pointer.
    const auto slot = frozenSlots_.find(entry.first);
    if (slot != frozenSlots_.end() && slot->second != PlacedBacklog::npos && ReadyGenes::placed(entry.second.get())) {
      tally[slot->second] += entry.second->getQuantity();
    }
  }
  return startPlaced_->placesAsMuch(tally);
}

// Builds the first population from three sources: the plan as it stands, the same order decoded
// afresh, and solutionCount random orders. That is up to solutionCount + 2 candidates, of which
// the best solutionCount are returned; the list may be shorter, or empty, when candidates yield no
// plan.
GreedySolver::Population GreedySolver::genInitSolutions(aps::ApsContext* context) {
  // Fills the frozen list, and the next line the re-planned set. Both have to be ready before the
  // first clone, which is handed fixedWork_, and commit relies on them again at the end.
  std::vector<aps::Operation*> operations = movableSubOperations(*context, &fixedWork_.frozen);
  fixedWork_.replanned = std::set<const aps::Operation*>(operations.begin(), operations.end());
  subOperationCount_ = operations.size();
  const KpiList kpis = kpiTarget ? kpiTarget->calculators : KpiList();

  // A sub-operation without a schedule sorts last.
  std::stable_sort(operations.begin(), operations.end(), [](const aps::Operation* a, const aps::Operation* b) {
    // Two parts without a schedule must compare equal in both directions, otherwise the ordering
    // would be invalid for the sort. The expression is true just when the first has a schedule and
    // the second has none.
    if (!a->getSchedule() || !b->getSchedule()) return a->getSchedule() && !b->getSchedule();
    return a->getSchedule()->beginTime() < b->getSchedule()->beginTime();
  });
  OperationWithCode::List base;
  std::map<std::string, std::size_t> positionOf;
  // One comparator without strategies for every gene: it ranks every pair
  // equal, and genes that share it let a decode hand it to the helper once.
  const boost::shared_ptr<OperationWithCode::ResourceComparator> unranked =
      aps::TBQ_SharedNew<OperationWithCode::ResourceComparator>();
  for (std::size_t i = 0; i < operations.size(); ++i) {
    const OperationWithCode::Ptr gene = aps::TBQ_SharedNew<OperationWithCode>();
    gene->resourceStrategy = unranked;
    gene->operation = operations[i]->shared_from_this();
    gene->priority = static_cast<int>(i);
    positionOf[operations[i]->getId()] = i;
    base.push_back(gene);
  }

  countStartPlan(*context, operations);

  Population members;
  {
    OperationWithCodeWrapper::Ptr current = OperationWithCodeWrapper::clone(base, *context, true, &fixedWork_);
    for (const OperationWithCode::Ptr& gene : current->codes) {
      // This candidate is not decoded. Its genes take the schedules they already had and its plans
      // are the resources' current ones, so its score is that of the plan the run started from.
      gene->operation->setSchedule(gene->operation->getOrignalSchedule());
    }
    for (const boost::shared_ptr<aps::Resource>& resource : context->resources) {
      current->solutions[resource->resourceId] = resource->getCurentSolution();
    }
    const SolutionWithValue::Ptr scored = getSolutions(*context, std::move(current), kpis);
    if (!scored) {
      LOG4CPLUS_INFO(greedyLog(), "no initial solutions");
    } else {
      members.push_back(scored);
      LOG4CPLUS_INFO(greedyLog(), "initial solution kpi is:" << toString(scored->values));
    }
  }
  {
    OperationWithCodeWrapper::Ptr again = OperationWithCodeWrapper::clone(base, *context, true, &fixedWork_);
    setSortStrategyForResource(again->codes);
    if (const SolutionWithValue::Ptr scored = genSolutions(std::move(again), *context, kpis)) members.push_back(scored);
  }

  LOG4CPLUS_INFO(greedyLog(), "start run init solution generator with random!");
  // The orders are drawn here in sequence; decoding them is independent, so
  // it runs on the pool and each result lands at its draw's place.
  boost::random::mt19937 engine(66666);
  std::vector<std::vector<int>> ranks(solutionCount);
  for (std::vector<int>& rank : ranks) {
    std::vector<aps::Operation*> shuffled = operations;
    // A Fisher-Yates shuffle: position i swaps with a random position from 0 to i. It starts at 1
    // because a single element has nothing to swap with.
    for (std::size_t i = 1; i < shuffled.size(); ++i) {
      boost::random::uniform_int_distribution<int> pick(0, static_cast<int>(i));
      const std::size_t j = static_cast<std::size_t>(pick(engine));
      if (j != i) std::swap(shuffled[i], shuffled[j]);
    }
    rank.assign(base.size(), 0);
    // Turns the shuffled order into ranks by base position. With base a, b, c and the shuffled
    // order c, a, b, the ranks become 1, 2, 0: a is second, b third and c first.
    for (std::size_t p = 0; p < shuffled.size(); ++p) rank[positionOf[shuffled[p]->getId()]] = static_cast<int>(p);
  }
  ProgressBar progress(solutionCount, *this);
  Population drawn(solutionCount);
  std::vector<std::future<void>> tasks;
  for (std::size_t k = 0; k < ranks.size(); ++k) {
    tasks.push_back(pool().commit([this, k, &ranks, &base, context, &kpis, &drawn, &progress] {
      OperationWithCodeWrapper::Ptr individual = OperationWithCodeWrapper::clone(base, *context, true, &fixedWork_);
      for (std::size_t p = 0; p < individual->codes.size(); ++p) individual->codes[p]->priority = ranks[k][p];
      drawn[k] = genSolutions(std::move(individual), *context, kpis);
      progress.advance();
    }));
  }
  // All tasks must end before the first get. A task that threw rethrows there, and leaving the
  // method while others still run would destroy the locals they hold by reference.
  pool().waitAll();
  for (std::future<void>& task : tasks) task.get();
  progress.finish();
  for (const SolutionWithValue::Ptr& scored : drawn) {
    if (scored) members.push_back(scored);
  }
  LOG4CPLUS_INFO(greedyLog(),
                 "finish run init solution generator with random solution count is:" << members.size() << "!");

  greedySortBestFirst(members);
  std::ostringstream firsts;
  for (const SolutionWithValue::Ptr& member : members) firsts << member->values.front() << ",";
  LOG4CPLUS_INFO(greedyLog(), "initial solutions kpis:" << firsts.str());
  if (members.size() > solutionCount) members.resize(solutionCount);
  return members;
}

// Chooses parents and cut points without copying or decoding anything; breed does the costly part
// later. The result depends just on the seed and the sizes. A draw that hits the member itself or
// a partner already used is spent without a child, so a population of two yields at most two
// children per member, however many draws are set.
std::vector<GreedySolver::Child> GreedySolver::drawChildren(int member, std::uint64_t seed,
                                                           std::size_t populationSize,
                                                           ProgressBar& progress) const {
  std::vector<Child> children;
  boost::random::mt19937 engine(static_cast<std::uint32_t>(seed));
  boost::random::uniform_int_distribution<int> partners(0, static_cast<int>(populationSize) - 1);
  const int n = static_cast<int>(subOperationCount_);
  boost::random::uniform_int_distribution<int> cuts(0, std::max(n - 1, 0));
  std::unordered_set<int> used;
  // Each draw advances the bar once: a draw without children hands its
  // advance to the next child of this member, or to the last one.
  std::size_t advances = 0;
  const std::size_t self = static_cast<std::size_t>(member);
  for (std::uint64_t draw = 0; draw < intersectCountForNode; ++draw) {
    ++advances;
    const int partner = partners(engine);
    if (partner == member || !used.insert(partner).second) continue;
    const std::size_t other = static_cast<std::size_t>(partner);
    const int first = cuts(engine);
    const std::size_t end = static_cast<std::size_t>(n);
    if (!intersectionTwo) {
      // A takes the partner's order on its head, B the member's on its tail.
      const std::size_t cut = static_cast<std::size_t>(first);
      // Ranges are half open. With ten genes and a cut at 4, A copies the member and crosses
      // positions 0 to 3 with the partner, while B copies the partner and crosses positions 4 to 9
      // with the member. A cut at 0 leaves A's range empty.
      children.push_back(Child{self, other, 0, cut, advances});
      children.push_back(Child{other, self, cut, end, 0});
    } else {
      // Two different cuts need two sub-operations; fewer make no child.
      if (n < 2) continue;
      // Drawn again until the cuts differ, which can end because at least two positions exist
      // here. With ten genes and cuts 7 and 2, A crosses positions 2 to 6 and B positions 7 to 9.
      int second = cuts(engine);
      while (second == first) second = cuts(engine);
      const std::size_t lo = static_cast<std::size_t>(std::min(first, second));
      const std::size_t hi = static_cast<std::size_t>(std::max(first, second));
      // A takes the partner's order between the cuts, B the member's after them.
      children.push_back(Child{self, other, lo, hi, advances});
      children.push_back(Child{other, self, hi, end, 0});
    }
    advances = 0;
  }
  if (children.empty()) {
    for (; advances > 0; --advances) progress.advance();
  } else {
    // Keeps the total at one advance per draw, which is what processSpec sizes the bar for. If
    // just the second of ten draws makes children, A carries 2 advances and B the remaining 8.
    children.back().advances += advances;
  }
  return children;
}

// Runs on a worker and relies on every individual listing the same operations at the same
// positions, so that a range means the same genes in both parents. The ranks in the range are
// crossed by swap1 with two cuts and by swap with one, then the copy is decoded.
SolutionWithValue::Ptr GreedySolver::breed(const Child& child, const Population& population,
                                           const aps::ApsContext& context, const KpiList& kpis) const {
  // The child is the parent's individual copied, its ranks crossed with the
  // other's afterwards: copying reads no rank and crossing no operation.
  OperationWithCodeWrapper::Ptr individual =
      OperationWithCodeWrapper::clone(population[child.parent]->individual->codes, context, true, &fixedWork_);
  OperationWithCode::List& genes = individual->codes;
  OperationWithCode::List& order = population[child.other]->individual->codes;
  const auto from = static_cast<std::ptrdiff_t>(child.begin);
  const auto to = static_cast<std::ptrdiff_t>(child.end);
  if (intersectionTwo) {
    swap1(order.begin() + from, order.begin() + to, genes.begin() + from, genes.begin() + to);
  } else {
    algorithm::swap(order.begin() + from, order.begin() + to, genes.begin() + from, genes.begin() + to);
  }
  return genSolutions(std::move(individual), context, kpis);
}

// Gives up the references in the list: plans made on this thread are released here, the others
// wait in graves_ for their maker. A plan that the population still holds loses a reference and
// lives on.
void GreedySolver::bury(Population dead) {
  const std::thread::id self = std::this_thread::get_id();
  Population own;
  {
    std::lock_guard<std::mutex> lock(gravesMutex_);
    for (SolutionWithValue::Ptr& plan : dead) {
      if (!plan) continue;
      if (plan->madeOn == self) {
        own.push_back(std::move(plan));
      } else {
        graves_[plan->madeOn].push_back(std::move(plan));
      }
    }
  }
  // Cleared after the lock is gone, so that destroying large plans does not block workers reaching
  // for their own graves.
  own.clear();
}

// Swaps the list out under the lock and destroys it outside. The thread's entry stays in the map
// as an empty list, ready for the next bury.
void GreedySolver::freeOwnGrave() {
  Population grave;
  {
    std::lock_guard<std::mutex> lock(gravesMutex_);
    const auto found = graves_.find(std::this_thread::get_id());
    if (found == graves_.end()) return;
    grave.swap(found->second);
  }
  grave.clear();
}

void GreedySolver::emptyGraves() {
  std::size_t makers = 0;
  {
    std::lock_guard<std::mutex> lock(gravesMutex_);
    makers = graves_.size();
  }
  // One task per maker gives each thread a chance to free its own plans, but a worker may take
  // several and another none. What is left over is freed below by the calling thread.
  for (std::size_t k = 0; k < makers; ++k) pool().commit([this] { freeOwnGrave(); });
  pool().waitAll();
  std::map<std::thread::id, Population> rest;
  {
    std::lock_guard<std::mutex> lock(gravesMutex_);
    rest.swap(graves_);
  }
}

void GreedySolver::keepBestChildren(Population& children) {
  greedySortBestFirst(children);
  // Six children leave 3 and seven also 3, while five or fewer are all kept.
  if (children.size() > 5) children.resize(children.size() / 2);
}

// Writes the winner into the context in a fixed order: frozen parts back into the plans, plans
// onto the resources, then the operations' part lists and candidate resources. This changes the
// context's own objects, so it belongs after the last round, when no task still reads them.
void GreedySolver::commit(aps::ApsContext* context, const SolutionWithValue::Ptr& winner) {
  const SolutionWithValue& best = *winner;
  // Frozen parts stay the context's own: the candidate's plans take them
  // back in place of its copies before they are committed, and the links
  // between them and the re-planned copies are made to meet.
  std::map<std::string, boost::shared_ptr<aps::Operation>> replannedById;
  for (const OperationWithCode::Ptr& gene : best.individual->codes) replannedById[gene->operation->getId()] = gene->operation;
  for (aps::Operation* frozen : fixedWork_.frozen) {
    const auto copy = best.individual->fixedCopies.find(frozen->getId());
    if (copy == best.individual->fixedCopies.end()) continue;
    // Links are mended in both directions: the frozen part must point at the re-planned copies,
    // and the copies at the frozen part instead of its discarded copy. Missing one direction would
    // leave the routing pointing into two different sets of objects.
    OperationWithCodeWrapper::relink(frozen->getPrev4Routing(), replannedById);
    OperationWithCodeWrapper::relink(frozen->getNext4Routing(), replannedById);
    const std::map<std::string, boost::shared_ptr<aps::Operation>> original{{frozen->getId(), frozen->shared_from_this()}};
    for (const auto& entry : replannedById) {
      OperationWithCodeWrapper::relink(entry.second->getPrev4Routing(), original);
      OperationWithCodeWrapper::relink(entry.second->getNext4Routing(), original);
    }
    aps::OperationSchedule* placedCopy = copy->second->getSchedule().get();
    for (const boost::shared_ptr<aps::Solution>& plan : best.solutions) {
      // Each plan is tried, since the frozen part's schedule is put back just where its copy was
      // found and removed.
      if (placedCopy && plan->removeSchedule(placedCopy, false)) {
        plan->addSchedule(frozen->getSchedule().get(), false);
      }
    }
  }
  std::map<std::string, boost::shared_ptr<aps::Solution>> committed;
  for (const boost::shared_ptr<aps::Solution>& plan : best.solutions) {
    aps::Resource* resource = plan->getResource();
    if (!resource) continue;
    resource->setCurentSolution(plan);
    committed[resource->resourceId] = plan;
  }
  // Each operation keeps its parts in the order of their shares: a part's
  // routing links were made for its share, and whoever reads the parts in
  // list order (the result, a later module) matches shares by that order.
  // A re-planned part takes the place of the part it copies; a part the
  // operation does not list comes after the listed ones.
  std::map<std::string, std::vector<boost::shared_ptr<aps::Operation>>> parts;
  std::set<const aps::Operation*> listed;
  for (aps::Operation* operation : context->getOperations()) {
    for (const boost::shared_ptr<aps::Operation>& part : operation->getSplittedOperations()) {
      if (!part) continue;
      // The replanned set holds pointers to the context's own parts from before the search. A part
      // not in it was frozen and stays in its place in the list.
      if (!fixedWork_.replanned.count(part.get())) {
        parts[operation->getId()].push_back(part);
        continue;
      }
      const auto copy = replannedById.find(part->getId());
      if (copy == replannedById.end()) continue;
      parts[operation->getId()].push_back(copy->second);
      listed.insert(copy->second.get());
    }
  }
  for (const OperationWithCode::Ptr& gene : best.individual->codes) {
    const boost::shared_ptr<std::string>& parent = gene->operation->getParentOperation();
    if (parent && !listed.count(gene->operation.get())) parts[*parent].push_back(gene->operation);
  }
  // The committed copies refer to the candidate's work order and plan unit
  // copies, and records elsewhere (fixed schedules, links the search did not
  // copy) may still name the parts they replace: both stay alive with the
  // module.
  kept_.winner = winner;
  // Has to run before the next loop, which replaces the very lists read here; the old parts need
  // an owner by then.
  for (aps::Operation* operation : context->getOperations()) {
    const auto& replaced = operation->getSplittedOperations();
    kept_.replaced.insert(kept_.replaced.end(), replaced.begin(), replaced.end());
  }
  for (aps::Operation* operation : context->getOperations()) {
    const auto found = parts.find(operation->getId());
    if (found != parts.end()) {
      operation->setSplittedOperations(found->second, false);
    } else {
      operation->setSplittedOperations({}, true);
    }
    // A candidate whose resource the plan does not hold keeps its plan.
    for (const boost::shared_ptr<aps::CandidateResource>& candidate : operation->getAllCandidateResources()) {
      const boost::shared_ptr<aps::Resource> resource = candidate ? candidate->resource() : nullptr;
      if (!resource) continue;
      const auto plan = committed.find(resource->resourceId);
      if (plan != committed.end()) candidate->setSolution(plan->second);
    }
  }
}

// Drives the search and commits at most once, at the end. With nothing movable or no initial
// candidate it logs an error and returns with the resources' plans as they were. A population too
// large for the memory limit is refused by an exception, before candidates are cloned.
void GreedySolver::processSpec(aps::ApsContext* context) {
  context->clearSubOperations();
  const std::size_t movable = movableSubOperations(*context).size();
  if (movable == 0) {
    LOG4CPLUS_ERROR(greedyLog(), "error for no operations!");
    return;
  }
  const std::string refusal =
      PopulationMemory::refusal(solutionCount, intersectCountForNode, movable, PopulationMemory::limit());
  if (!refusal.empty()) {
    throw std::runtime_error("conf.json: module:" + getModuleName() + " \"solutionCount\" " +
                             std::to_string(solutionCount) + " " + refusal);
  }
  Population population = genInitSolutions(context);
  if (population.empty()) {
    LOG4CPLUS_ERROR(greedyLog(), "error for no initial solutions!");
    return;
  }
  LOG4CPLUS_INFO(greedyLog(), "initial kpis:" << greedyFormatPopulation(population));

  const KpiList kpis = kpiTarget ? kpiTarget->calculators : KpiList();
  // A copy, because the population is replaced each round and the final decision still compares
  // the winner with this score.
  const std::vector<double> initialBest = population.front()->values;
  std::vector<double> best = initialBest;
  std::uint64_t stalls = 0;
  libkestrel::Roulette roulette(0);

  for (std::uint64_t round = 0; round < iteratorCount; ++round) {
    LOG4CPLUS_INFO(greedyLog(), "current solutions max KPI is:" << toString(best) << " need "
                                                                 << population.size() * intersectCountForNode
                                                                 << " rounds!");
    // Parents compete with their children, so a round without improvement does not lose the best
    // plan as long as at least one place is kept.
    Population next = population;
    // Room for the most that can arise, two children per draw: 10 members with 10 draws each need
    // 10 * 21 = 210 places.
    next.reserve(population.size() * (1 + 2 * intersectCountForNode));
    ProgressBar progress(population.size() * intersectCountForNode, *this);
    // The draws of every member come first, in member order; then each child
    // is bred, decoded and scored by a task of its own into its own slot.
    std::vector<std::vector<Child>> recipes(population.size());
    for (std::size_t i = 0; i < population.size(); ++i) {
      // The seed follows from the round and the member alone, for example 3 for the third member
      // in round 0. Draws are therefore repeatable and do not depend on worker timing.
      recipes[i] = drawChildren(static_cast<int>(i), (round + 1) * (i + 1), population.size(), progress);
    }
    std::vector<Population> born(population.size());
    std::vector<std::future<void>> tasks;
    for (std::size_t i = 0; i < population.size(); ++i) {
      // Sized before its tasks are committed, so each task writes to an existing slot and the
      // vector does not move while workers use it.
      born[i].resize(recipes[i].size());
      for (std::size_t j = 0; j < recipes[i].size(); ++j) {
        tasks.push_back(pool().commit([this, i, j, &recipes, &born, &population, &progress, context, &kpis] {
          freeOwnGrave();
          const Child& child = recipes[i][j];
          for (std::size_t k = 0; k < child.advances; ++k) progress.advance();
          born[i][j] = breed(child, population, *context, kpis);
        }));
      }
    }
    LOG4CPLUS_INFO(greedyLog(), "wait threads!");
    pool().waitAll();
    for (std::future<void>& task : tasks) task.get();
    progress.finish();
    // Each member hands its children on, A before B per draw, its better half
    // of more than five.
    Population dead;
    for (const Population& children : born) {
      Population delivered;
      for (const SolutionWithValue::Ptr& child : children) {
        if (!child) continue;
        delivered.push_back(child);
        // A second reference, so that children cut by keepBestChildren are not destroyed here but
        // go through bury to the thread that made them.
        dead.push_back(child);
      }
      keepBestChildren(delivered);
      next.insert(next.end(), delivered.begin(), delivered.end());
    }
    born.clear();
    LOG4CPLUS_INFO(greedyLog(), "current round:" << round << " finished! solutions count:" << next.size());

    greedySortBestFirst(next);
    // Half of solutionCount, rounded down: 7 keeps 3, and 1 keeps none, so the whole population
    // then comes from the roulette.
    const std::size_t keep = std::min<std::size_t>(static_cast<std::size_t>(solutionCount * 0.5), next.size());
    population.assign(next.begin(), next.begin() + static_cast<std::ptrdiff_t>(keep));
    SolutionWithValue::normalization(kpis, next);
    if (keep < solutionCount && !next.empty()) {
      // The free places are drawn from all of next, weighted by value, so a plan that was already
      // kept can enter the population again.
      for (std::size_t pick = keep; pick < solutionCount; ++pick) {
        population.push_back(roulette.get(next, [](const SolutionWithValue::Ptr& plan) { return plan->value; }));
      }
    }
    greedySortBestFirst(population);
    // What the round made or held and the population dropped is freed by the
    // thread that made it, when that thread starts its next task.
    dead.insert(dead.end(), next.begin(), next.end());
    next.clear();
    bury(std::move(dead));
    if (population.empty()) break;

    double change = 0.0;
    const std::vector<double>& first = population.front()->values;
    for (std::size_t k = 0; k < first.size() && k < best.size(); ++k) {
      if (first[k] == best[k]) continue;
      // The change is relative to the size of the old score: from 200 to 210 is 0.05, and so is
      // from -200 to -190. An old score of 0 cannot be divided by, so the plain difference is
      // used.
      change = best[k] == 0.0 ? first[k] - best[k] : (first[k] - best[k]) / std::abs(best[k]);
      break;
    }
    LOG4CPLUS_INFO(greedyLog(), "current kpis:" << greedyFormatPopulation(population));
    // A change that is not a number counts as a stall.
    if (!(change >= stopParam.kpiMinChange)) {
      if (++stalls >= stopParam.iteratorCount) break;
    } else {
      // The reference score moves just when the change was large enough, so small gains add up.
      // With a limit of 0.01 and 100 as reference, 100.6 is a stall, but 101.2 in the next round
      // counts as 0.012 and resets the stalls.
      best = first;
      stalls = 0;
    }
  }

  pool().waitAll();
  // The buried plans are released before the commit and on the early returns below as well, so
  // none stay in graves_ after the run.
  emptyGraves();
  if (population.empty()) return;
  const SolutionWithValue::Ptr& winner = population.front();
  // A winner that places less than the start plan, or does not rank above its score, is dropped,
  // and the context keeps the plan it came with.
  if (!winner->placesAsMuch) return;
  if (!SolutionWithValue::compareMoreWithValue(winner->values, initialBest)) return;
  commit(context, winner);
}

}  // namespace algorithm
