// The runs of the resource-led solver on one resource: choosing the head and
// the continuing operations, placing them tentatively with their neighbours,
// and committing the best placement of each step.
#include <algorithm>
#include <iterator>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>
#include <json/value.h>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "algorithm/module/ResourceLedSchedulingSolver.h"
#include "algorithm/strategy/continueCondition/OperationCompareValues.h"
#include "algorithm/strategy/continueCondition/OperationContinueRule.h"
#include "algorithm/strategy/continueCondition/ResourceContinueRules.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/obj/AssignedResources.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "kernel/strategy/OperationCompareParameter.h"
#include "kernel/strategy/ResourceCompareStrategy.h"
#include "kernel/strategy/ScheduleComparator.h"
#include "kernel/utility/OperationAssignHelperWithoutSplit.h"
#include "module/plan/PlanUnitsOfContext.h"

namespace algorithm {

namespace {

constexpr int kRunFirstBetter = 0;

bool runCommitted(const aps::Operation* operation) {
  const boost::shared_ptr<aps::OperationSchedule>& schedule = operation->getSchedule();
  return schedule && !schedule->getAssignedResources().empty();
}

void runCommit(const ResourceLedSchedulingSolver::SchedulePtr& schedule) {
  if (schedule && schedule->getAssignedResources().empty()) schedule->setAssigned();
}

void runUndo(const ResourceLedSchedulingSolver::SchedulePtr& schedule) {
  if (schedule && !schedule->getAssignedResources().empty()) schedule->setUnAssigned(true);
}

}  // namespace

// Each operation's answer, asked of the id set the first time and kept
// until the run erases its id; the pending operations are listed by id for
// that. A step asks once per remaining candidate: a pointer look-up and one
// comparison of the id, which tells a stale answer left by an operation
// freed during the run, instead of O(log n) comparisons of id texts. The
// run only ever erases ids, so an answer "not pending" stays true.
struct ResourceLedSchedulingSolver::PendingAnswers {
  struct Answer {
    std::string id;
    bool pending;
  };

  explicit PendingAnswers(const std::set<std::string>& pendingIds) : ids(pendingIds) {}

  bool ask(const aps::Operation* operation) {
    const std::string& id = operation->getId();
    if (id.empty()) return ids.count(id) != 0;
    Answer& answer = answers[operation];
    if (answer.id == id) return answer.pending;
    answer.id = id;
    answer.pending = ids.count(id) != 0;
    if (answer.pending) pendingById[id].push_back(operation);
    return answer.pending;
  }

  void erased(const std::string& id) {
    const auto listed = pendingById.find(id);
    if (listed == pendingById.end()) return;
    for (const aps::Operation* operation : listed->second) {
      const auto known = answers.find(operation);
      if (known != answers.end() && known->second.id == id) known->second.pending = false;
    }
    pendingById.erase(listed);
  }

  const std::set<std::string>& ids;
  std::unordered_map<const aps::Operation*, Answer> answers;
  std::unordered_map<std::string, std::vector<const aps::Operation*>> pendingById;
};

bool ResourceLedSchedulingSolver::pending(const aps::Operation* operation,
                                          const std::set<std::string>& pendingIds) const {
  if (pendingAnswers_ && &pendingAnswers_->ids == &pendingIds) return pendingAnswers_->ask(operation);
  return pendingIds.count(operation->getId()) != 0;
}

void ResourceLedSchedulingSolver::MostSuitableSchedules::rollback() {
  for (const SchedulePtr& schedule : prevSchedules) runUndo(schedule);
  rollbackFromCurrent();
  prevSchedules.clear();
}

void ResourceLedSchedulingSolver::MostSuitableSchedules::rollbackFromCurrent() {
  for (const SchedulePtr& schedule : nextSchedules) runUndo(schedule);
  runUndo(best);
  nextSchedules.clear();
}

void ResourceLedSchedulingSolver::MostSuitableSchedules::select() {
  for (const SchedulePtr& schedule : prevSchedules) runCommit(schedule);
  for (const SchedulePtr& schedule : nextSchedules) runCommit(schedule);
  runCommit(best);
}

std::vector<ResourceLedSchedulingSolver::SchedulePtr>
ResourceLedSchedulingSolver::MostSuitableSchedules::getAllSchedules() const {
  std::vector<SchedulePtr> all(prevSchedules);
  if (best) all.push_back(best);
  all.insert(all.end(), nextSchedules.begin(), nextSchedules.end());
  return all;
}

boost::shared_ptr<aps::IOperationAssignHelper> ResourceLedSchedulingSolver::genHelper(
    boost::shared_ptr<aps::SchedulingParameter> parameter) const {
  const boost::shared_ptr<aps::IOperationAssignHelper> helper =
      boost::make_shared<aps::OperationAssignHelperWithoutSplit>();
  helper->init(resourceSelectionStrategyForHeader, parameter->assignStrategyForOperation);
  return helper;
}

ResourceLedSchedulingSolver::SchedulePtr ResourceLedSchedulingSolver::searchOn(
    aps::Operation* operation, aps::Resource* resource,
    const boost::shared_ptr<aps::SchedulingParameter>& parameter) const {
  aps::AssignedResources assigned;
  if (resource) {
    if (resource->resourceType == aps::ResourceTypeEnum::mainResource) {
      assigned.mainResource = resource;
    } else {
      assigned.toolResources.insert(resource);
    }
  }
  aps::IOperationAssignHelper::Parameter request(operation, parameter->beginTime, parameter->endTime,
                                                 resource ? &assigned : nullptr);
  Json::Value reasons(Json::arrayValue);
  request.failedReasons = &reasons;
  const boost::shared_ptr<aps::IOperationAssignHelper> helper = runHelper_ ? runHelper_ : genHelper(parameter);
  const aps::IOperationAssignHelper::BestSchedule found = helper->genMostSuitableSchedule(request);
  if (!found.schedule) {
    // The operation stays unplaced unless a later step places it; it keeps
    // why, as with every solver.
    operation->appendFailedReasons(reasons);
    return SchedulePtr();
  }
  operation->clearFailedReason();
  return found.schedule;
}

ResourceLedSchedulingSolver::SchedulePtr ResourceLedSchedulingSolver::placeOn(
    aps::Operation* operation, aps::Resource* resource,
    const boost::shared_ptr<aps::SchedulingParameter>& parameter) const {
  const SchedulePtr schedule = searchOn(operation, resource, parameter);
  if (schedule) schedule->setAssigned();
  return schedule;
}

ResourceLedSchedulingSolver::SchedulePtr ResourceLedSchedulingSolver::tryOn(
    aps::Operation* operation, aps::Resource* resource,
    const boost::shared_ptr<aps::SchedulingParameter>& parameter) const {
  const SchedulePtr schedule = searchOn(operation, resource, parameter);
  if (!schedule) return schedule;
  aps::Operation* const owner = schedule->getOperation();
  // Committing and undoing leave the plans as they were unless the commit
  // changes what the undo does not restore (the quantity of an operation
  // with a minimum duration, its counters, its neighbours' switch pieces)
  // or logs (an operation that is not a part).
  const bool roundTrip = owner == nullptr || owner->getType() != aps::Operation::SUB_OPERATION ||
                         schedule->hasAssignedResources() || owner->getMinProcessDur() ||
                         !owner->getCounters().empty() || schedule->getCarriedSetup() ||
                         schedule->getCarriedCleanup();
  if (roundTrip) {
    schedule->setAssigned();
    return schedule;
  }
  // What the commit and the undo leave: the placement linked to the
  // operation, the operation with the trial as its original placement and
  // none as its current one.
  schedule->setOperation(owner);
  owner->setOrignalSchedule(schedule->getOperationSchedule());
  owner->setSchedule(SchedulePtr());
  return schedule;
}

std::set<aps::Operation*> ResourceLedSchedulingSolver::scheduling(ResourceLedParam param,
                                                                  const aps::ApsContext* context,
                                                                  std::set<std::string> pendingIds) const {
  return runOn(std::move(param), context, pendingIds, nullptr);
}

std::set<aps::Operation*> ResourceLedSchedulingSolver::runOn(ResourceLedParam param, const aps::ApsContext* context,
                                                             std::set<std::string>& pendingIds,
                                                             std::vector<std::string>* erased) const {
  static const boost::posix_time::time_duration kLongestGap = boost::posix_time::seconds(60);
  std::list<aps::Operation*> run;
  aps::Operation* previous = nullptr;
  bool isContinue = false;
  std::set<aps::Operation*> result;
  log4cplus::Logger root = log4cplus::Logger::getRoot();

  // Without a header sort the list keeps its order through a step, so the
  // continuation picks of the step are known at its start: the step walks
  // them as heads.
  const bool headerSorted = operationSortStrategyForHeader && !operationSortStrategyForHeader->strategies.empty();
  PendingAnswers answers(pendingIds);
  PendingAnswers* const outer = pendingAnswers_;
  pendingAnswers_ = &answers;
  const boost::shared_ptr<void> restore(nullptr, [this, outer](void*) { pendingAnswers_ = outer; });
  for (;;) {
    ResourceLedParam step = param;
    bool picksAsHeads = isContinue;
    if (isContinue && !headerSorted) {
      step.operations = continueOrder(param.operations, previous);
    } else {
      picksAsHeads = false;
    }
    MostSuitableSchedules stepBest;
    while (!step.operations.empty()) {
      MostSuitableSchedules candidate =
          selectMostSuitableOperation(previous, step, context, pendingIds, isContinue && !picksAsHeads);
      if (!candidate.best) break;
      // The first placeable candidate stands until a later one is better, also
      // under a comparator list that prefers nothing.
      const aps::ScheduleComparatorParameter pair{candidate.best.get(), stepBest.best.get()};
      if (!stepBest.best || bestScheduleComparatorForHeader->compare(pair) == kRunFirstBetter) stepBest = candidate;
    }
    if (!stepBest.best) break;
    if (isContinue && previous->getSchedule()) {
      const boost::posix_time::time_duration gap = stepBest.best->beginTime() - previous->getSchedule()->endTime();
      if (gap.is_pos_infinity() || (!gap.is_special() && gap > kLongestGap)) break;
    }
    previous = stepBest.best->getOperation();
    run.push_back(previous);
    isContinue = canContinue(run, param.resource.get());
    if (!isContinue) {
      run.pop_back();
      break;
    }
    LOG4CPLUS_INFO(root, "cur operation:" << previous->getCode());
    stepBest.select();
    adjustLastOperationIfNeed(run, stepBest, param.resource.get(), context->schedulingParameter, pendingIds);

    const auto listed = std::find(param.operations.begin(), param.operations.end(), previous);
    if (listed != param.operations.end()) param.operations.erase(listed);
    for (const SchedulePtr& schedule : stepBest.getAllSchedules()) {
      aps::Operation* placed = schedule->getOperation();
      if (!placed) continue;
      result.insert(placed);
      if (!pendingIds.erase(placed->getId())) continue;
      answers.erased(placed->getId());
      if (erased) erased->push_back(placed->getId());
    }
  }

  std::string codes;
  for (const aps::Operation* operation : run) codes += operation->getCode() + ",";
  LOG4CPLUS_INFO(root, "aps::Resource:" << param.resource->resourceCode << " Continue Operations:" << codes);
  return result;
}

ResourceLedSchedulingSolver::MostSuitableSchedules ResourceLedSchedulingSolver::selectMostSuitableOperation(
    aps::Operation* previous, ResourceLedParam& param, const aps::ApsContext* context,
    const std::set<std::string>& pendingIds, bool isContinue) const {
  if (operationSortStrategyForHeader && !operationSortStrategyForHeader->strategies.empty()) {
    const std::list<aps::PlanUnit*> planUnits = planUnitsOf(*context);
    aps::OperationSortParameter sortParameter(param.operations, planUnits);
    operationSortStrategyForHeader->sort(sortParameter);
  }
  const auto next = [&]() {
    return isContinue ? getContinue(param.operations, previous) : getHead(param.operations, previous);
  };
  for (aps::Operation* candidate = next(); candidate; candidate = next()) {
    MostSuitableSchedules placed =
        genMostSuitableSchedules(candidate, param.resource, context->schedulingParameter, pendingIds);
    if (placed.best) {
      MostSuitableSchedules result = placed;
      placed.rollback();
      return result;
    }
    placed.rollback();
  }
  return MostSuitableSchedules();
}

aps::Operation* ResourceLedSchedulingSolver::getHead(std::list<aps::Operation*>& candidates, aps::Operation*) const {
  if (candidates.empty()) return nullptr;
  aps::Operation* head = candidates.front();
  candidates.pop_front();
  return head;
}

aps::Operation* ResourceLedSchedulingSolver::getContinue(std::list<aps::Operation*>& candidates,
                                                         aps::Operation* previous) const {
  if (candidates.empty()) return nullptr;
  static const std::vector<boost::shared_ptr<OperationCompareValueBase>> kNoValues;
  const std::vector<boost::shared_ptr<OperationCompareValueBase>>& values =
      operationContinueRule ? operationContinueRule->rules : kNoValues;
  const auto valueOf = [previous](const OperationCompareValueBase& value, aps::Operation* candidate) {
    OperationCompareValueBase::Parameter pair;
    pair.first = candidate;
    pair.second = previous;
    return value.getValue(pair);
  };

  // Without extractors every comparison keeps the first candidate.
  if (values.empty()) {
    aps::Operation* chosen = candidates.front();
    candidates.pop_front();
    return chosen;
  }

  // The best candidate's values, each asked once while it stays the best.
  auto best = candidates.begin();
  std::vector<double> bestValues(values.size());
  std::vector<bool> bestKnown(values.size(), false);
  const auto bestValue = [&](std::size_t i) {
    if (!bestKnown[i]) {
      bestValues[i] = valueOf(*values[i], *best);
      bestKnown[i] = true;
    }
    return bestValues[i];
  };
  const auto makeBest = [&](std::list<aps::Operation*>::iterator other) {
    best = other;
    std::fill(bestKnown.begin(), bestKnown.end(), false);
  };
  bool decided = false;
  for (auto other = std::next(candidates.begin()); other != candidates.end(); ++other) {
    bool tie = false;
    for (std::size_t i = 0; i < values.size(); ++i) {
      const double vB = bestValue(i);
      const double vX = valueOf(*values[i], *other);
      if (vB >= 0) {
        if (vX == vB) {
          tie = true;
          if (i + 1 == values.size()) decided = true;
          continue;
        }
        if (vX >= 0 && vX < vB) makeBest(other);
        decided = true;
        break;
      }
      if (vX >= 0) {
        makeBest(other);
        decided = true;
      } else if (tie) {
        decided = true;
      }
      break;
    }
  }
  if (!decided && !(bestValue(0) >= 0)) return nullptr;
  aps::Operation* chosen = *best;
  candidates.erase(best);
  return chosen;
}

std::list<aps::Operation*> ResourceLedSchedulingSolver::continueOrder(const std::list<aps::Operation*>& candidates,
                                                                     aps::Operation* previous) const {
  static const std::vector<boost::shared_ptr<OperationCompareValueBase>> kNoValues;
  const std::vector<boost::shared_ptr<OperationCompareValueBase>>& values =
      operationContinueRule ? operationContinueRule->rules : kNoValues;
  if (values.empty()) return candidates;
  // A pick compares extractor by extractor; a value that is not >= 0 ranks
  // after every other value, and once both sides have one the comparison
  // ends in a tie. Every value after a candidate's first such one is
  // therefore the same rank, so each candidate gets a key of its values
  // with that value and all after it set to infinity, and a pick is the
  // first candidate with the smallest key. None is picked once every
  // candidate left has an infinite first value.
  const double kRuledOut = std::numeric_limits<double>::infinity();
  struct Keyed {
    aps::Operation* operation;
    std::vector<double> key;
  };
  std::vector<Keyed> keyed;
  for (aps::Operation* candidate : candidates) {
    Keyed entry{candidate, std::vector<double>(values.size(), kRuledOut)};
    OperationCompareValueBase::Parameter pair;
    pair.first = candidate;
    pair.second = previous;
    for (std::size_t i = 0; i < values.size(); ++i) {
      const double value = values[i]->getValue(pair);
      if (!(value >= 0)) break;
      entry.key[i] = value;
    }
    if (entry.key.front() != kRuledOut) keyed.push_back(std::move(entry));
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
  std::list<aps::Operation*> order;
  for (const Keyed& entry : keyed) order.push_back(entry.operation);
  return order;
}

bool ResourceLedSchedulingSolver::canContinue(const std::list<aps::Operation*>& run,
                                              const aps::Resource* resource) const {
  if (run.size() <= 1) return true;
  ResourceContinueRule::Parameter limits;
  limits.operations.assign(run.begin(), run.end());
  limits.resource = resource;
  for (const boost::shared_ptr<ResourceContinueRule>& rule : resourceContinueRules) {
    if (!rule->check(limits)) return false;
  }
  return true;
}

ResourceLedSchedulingSolver::MostSuitableSchedules ResourceLedSchedulingSolver::genMostSuitableSchedules(
    aps::Operation* operation, boost::shared_ptr<aps::Resource>& resource,
    const boost::shared_ptr<aps::SchedulingParameter>& parameter, const std::set<std::string>& pendingIds) const {
  MostSuitableSchedules placed;
  // A candidate that an earlier step of the run placed as a neighbour keeps
  // that placement; placing it again would orphan the first one.
  if (!pending(operation, pendingIds) || runCommitted(operation)) return placed;
  if (has(schedulingWithPrev) && operation->getPrev4Routing()) {
    for (aps::Operation* prev : *operation->getPrev4Routing()) {
      if (!schedulingPrev(prev, placed.prevSchedules, pendingIds, parameter)) {
        placed.rollback();
        return MostSuitableSchedules();
      }
    }
  }
  // Only a trial with neighbours to place after it needs its own placement
  // committed meanwhile.
  const bool nextToPlace =
      has(schedulingWithNext) && operation->getNext4Routing() && !operation->getNext4Routing()->empty();
  placed.best = placed.prevSchedules.empty() && !nextToPlace && resource
                    ? tryOn(operation, resource.get(), parameter)
                    : placeOn(operation, resource.get(), parameter);
  if (!placed.best) {
    placed.rollback();
    return MostSuitableSchedules();
  }
  if (has(schedulingWithNext) && operation->getNext4Routing()) {
    for (aps::Operation* next : *operation->getNext4Routing()) {
      if (!schedulingNext(next, placed.nextSchedules, pendingIds, parameter)) {
        placed.rollback();
        return MostSuitableSchedules();
      }
    }
  }
  return placed;
}

bool ResourceLedSchedulingSolver::schedulingPrev(aps::Operation* operation, std::vector<SchedulePtr>& placed,
                                                 const std::set<std::string>& pendingIds,
                                                 const boost::shared_ptr<aps::SchedulingParameter>& parameter) const {
  if (!pending(operation, pendingIds)) return true;
  if (runCommitted(operation)) return true;
  if (operation->getPrev4Routing()) {
    for (aps::Operation* prev : *operation->getPrev4Routing()) {
      if (pending(prev, pendingIds) && !schedulingPrev(prev, placed, pendingIds, parameter)) return false;
    }
  }
  const SchedulePtr schedule = placeOn(operation, nullptr, parameter);
  if (!schedule) return false;
  placed.push_back(schedule);
  return true;
}

bool ResourceLedSchedulingSolver::schedulingNext(aps::Operation* operation, std::vector<SchedulePtr>& placed,
                                                 const std::set<std::string>& pendingIds,
                                                 const boost::shared_ptr<aps::SchedulingParameter>& parameter) const {
  if (!pending(operation, pendingIds)) return true;
  // Reached twice through a diamond of the routing: placed already.
  if (runCommitted(operation)) return true;
  if (operation->getPrev4Routing()) {
    for (const aps::Operation* prev : *operation->getPrev4Routing()) {
      if (!runCommitted(prev)) return true;
    }
  }
  const SchedulePtr schedule = placeOn(operation, nullptr, parameter);
  if (!schedule) return false;
  placed.push_back(schedule);
  if (operation->getNext4Routing()) {
    for (aps::Operation* next : *operation->getNext4Routing()) {
      if (pending(next, pendingIds) && !schedulingNext(next, placed, pendingIds, parameter)) return false;
    }
  }
  return true;
}

}  // namespace algorithm
