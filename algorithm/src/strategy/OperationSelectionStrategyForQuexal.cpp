#include "algorithm/strategy/OperationSelectionStrategyForQuexal.h"

#include <iterator>
#include <typeinfo>
#include <unordered_set>
#include <utility>

#include <boost/assert.hpp>

#include "algorithm/rule/ConsolidatedScheduling.h"
#include "algorithm/strategy/scheduleCompare/ScheduleComparatorForEarlistBeginTime.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/strategy/OperationCompareParameter.h"
#include "kernel/strategy/ScheduleComparator.h"

namespace algorithm {

namespace {

constexpr int kQuexalTrialBetter = 0;

// Moves every later operation of the rule right in front of the node that
// followed the rule's first operation; that node stays where it is even when
// it belongs to the rule itself.
void gatherQuexalRun(std::list<aps::Operation*>& operations, const ConsolidatedScheduling& rule) {
  auto first = operations.begin();
  while (first != operations.end() && !rule.isNeedOperation(*first)) ++first;
  if (first == operations.end()) return;
  const auto marker = std::next(first);
  for (auto it = marker; it != operations.end();) {
    const auto next = std::next(it);
    if (it != marker && rule.isNeedOperation(*it)) operations.splice(marker, operations, it);
    it = next;
  }
}

// Every pop weighs each listed operation with a trial placement, so a
// backlog that names one operation many times would weigh it once per copy
// at every pop. The first copy stays where the sort put it; the later ones
// would only be popped again after it.
void dropRepeats(std::list<aps::Operation*>& operations) {
  std::unordered_set<const aps::Operation*> seen;
  seen.reserve(operations.size());
  for (auto it = operations.begin(); it != operations.end();) {
    it = seen.insert(*it).second ? std::next(it) : operations.erase(it);
  }
}

// Whether `comparator` answers "no preference" whenever its first schedule
// is a selection trial: an earliest-begin comparator does, and so does a
// chain made only of such comparators (an empty chain included). Only these
// exact classes are recognised; anything else may prefer a trial.
bool tiesEveryTrial(const aps::IScheduleComparator& comparator) {
  if (typeid(comparator) == typeid(ScheduleComparatorForEarlistBeginTime)) return true;
  if (typeid(comparator) != typeid(aps::ScheduleComparator)) return false;
  for (const boost::shared_ptr<aps::IScheduleComparator>& link :
       static_cast<const aps::ScheduleComparator&>(comparator).strategys) {
    if (!link || !tiesEveryTrial(*link)) return false;
  }
  return true;
}

bool hasPlaceableMain(const std::list<boost::shared_ptr<aps::CandidateResource>>& mains) {
  for (const boost::shared_ptr<aps::CandidateResource>& main : mains) {
    if (main && main->resource()) return true;
  }
  return false;
}

}  // namespace

OperationSelectionStrategyForQuexal::OperationSelectionStrategyForQuexal(
    boost::shared_ptr<aps::IScheduleComparator> comparator)
    : comparator_(std::move(comparator)) {}

OperationSelectionStrategyForQuexal::~OperationSelectionStrategyForQuexal() = default;

void OperationSelectionStrategyForQuexal::appendConsolidatedScheduling(
    const boost::shared_ptr<ConsolidatedScheduling>& rule) {
  consolidated_.push_back(rule);
}

void OperationSelectionStrategyForQuexal::sort(aps::OperationSortParameter& parameter) const {
  DefaultOperationSelectStrategy::sort(parameter);
  dropRepeats(parameter.operations);
  for (const boost::shared_ptr<ConsolidatedScheduling>& rule : consolidated_) {
    gatherQuexalRun(parameter.operations, *rule);
  }
}

bool OperationSelectionStrategyForQuexal::isBlockedByPredecessor(const aps::Operation* operation) {
  const boost::shared_ptr<std::vector<aps::Operation*>>& prevs = operation->getPrev4Routing();
  if (!prevs) return false;
  // The status first: it is a field, while being fully assigned is summed
  // over the predecessor's split parts.
  for (const aps::Operation* prev : *prevs) {
    if (prev && prev->getStatus() == aps::Operation::StatusEnum::complete && !prev->isAllAssigned()) return true;
  }
  return false;
}

aps::Operation* OperationSelectionStrategyForQuexal::popOperation(std::list<aps::Operation*>& operations) const {
  BOOST_ASSERT_MSG(comparator_, "the Quexal selection needs its schedule comparator");
  auto chosen = operations.end();
  if (tiesEveryTrial(*comparator_)) {
    // No later trial can beat the first one: the first waiting operation
    // with a placeable main candidate wins, else the first waiting one
    // without main candidates.
    for (auto it = operations.begin(); it != operations.end(); ++it) {
      aps::Operation* operation = *it;
      if (!operation || isBlockedByPredecessor(operation)) continue;
      const std::list<boost::shared_ptr<aps::CandidateResource>>& mains = operation->getMainCandidateResources();
      if (hasPlaceableMain(mains)) {
        chosen = it;
        break;
      }
      if (mains.empty() && chosen == operations.end()) chosen = it;
    }
    if (chosen == operations.end()) return nullptr;
    aps::Operation* const answer = *chosen;
    operations.erase(chosen);
    return answer;
  }
  boost::shared_ptr<aps::OperationSchedule> best;
  for (auto it = operations.begin(); it != operations.end(); ++it) {
    aps::Operation* operation = *it;
    if (!operation || isBlockedByPredecessor(operation)) continue;
    const std::list<boost::shared_ptr<aps::CandidateResource>>& mains = operation->getMainCandidateResources();
    for (const boost::shared_ptr<aps::CandidateResource>& main : mains) {
      if (!main || !main->resource()) continue;
      const boost::shared_ptr<aps::OperationSchedule> trial =
          aps::TBQ_SharedNew<aps::OperationSchedule>(*operation, main, std::vector<aps::OperationSchedule::Candidate>());
      trial->setOperationSchedule(trial);
      trial->setPlaceholder(true);
      if (!best) {
        best = trial;
        chosen = it;
        continue;
      }
      aps::ScheduleComparatorParameter pair;
      pair.first = trial.get();
      pair.second = best.get();
      if (comparator_->compare(pair) == kQuexalTrialBetter) {
        best = trial;
        chosen = it;
      }
    }
    if (mains.empty() && chosen == operations.end()) chosen = it;
  }
  if (chosen == operations.end()) return nullptr;
  aps::Operation* const answer = *chosen;
  operations.erase(chosen);
  return answer;
}

}  // namespace algorithm
