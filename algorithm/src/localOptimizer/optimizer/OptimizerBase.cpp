// The optimiser base's settings, locating and walking; a single trial and
// its acceptance are in OptimizerBaseTrial.cpp.
#include "algorithm/localOptimizer/optimizer/OptimizerBase.h"

#include <cstddef>
#include <stdexcept>

#include <json/value.h>

#include "algorithm/localOptimizer/validator/AdjustValidator.h"
#include "algorithm/registers/AdjustValidatorModules.h"
#include "algorithm/registers/BinderRegisterMerge.h"
#include "kernel/obj/Operation.h"
#include "kernel/strategy/IEvaluationFunction.h"
#include "localOptimizer/PlanSequence.h"
#include "localOptimizer/RoutingPredecessor.h"
#include "module/plan/AdjustmentAnchors.h"
#include "module/plan/PlanUnitsOfContext.h"
#include "objweave/Binder.h"

namespace algorithm {

// Moves forward first and then skips whatever the owner's canSwap refuses, so the operation it
// stands on is not returned. Once at the end it stays there and keeps returning null.
boost::shared_ptr<aps::Operation> OptimizerBase::OperationWithContainer::next() {
  if (position == operations->end()) return boost::shared_ptr<aps::Operation>();
  ++position;
  while (position != operations->end() && !owner->canSwap(*position, operation, operation)) ++position;
  return position == operations->end() ? boost::shared_ptr<aps::Operation>() : *position;
}

// Unlike next(), this steps back one element without asking canSwap. At the front it returns null
// and does not move.
boost::shared_ptr<aps::Operation> OptimizerBase::OperationWithContainer::prev() {
  if (position == operations->begin()) return boost::shared_ptr<aps::Operation>();
  --position;
  return *position;
}

OptimizerBase::OptimizerBase() = default;

OptimizerBase::~OptimizerBase() = default;

void OptimizerBase::setBind(objweave::Binder* binder, bool decoding) {
  static const std::uint64_t kMaxSearchCount = 10;
  static const double kMinIncrease = 0.0;
  static const Json::Value kNoValidators(Json::arrayValue);
  binder->bind("maxSearchCount", maxSearchCount, &kMaxSearchCount);
  binder->bind("minIncrease", minIncrease, &kMinIncrease);
  {
    // The merge object lives until the end of this block, so the validators have to be bound
    // inside it.
    const BinderRegisterMerge named =
        mergeIntoBinderRegister(binder, aps::Singleton<AdjustValidatorModules>::instance());
    binder->bindDynamicTypeImp("validators", validators, &kNoValidators);
  }
  // The function has to exist before its settings can be bound, and it takes them from the same
  // binder as the optimiser's own.
  evaluationFunction = genEvaluationFunction();
  if (!evaluationFunction) throw std::logic_error("an optimiser made no evaluation function of its own");
  evaluationFunction->setBind(binder, decoding);
}

bool OptimizerBase::optimize(aps::Operation*, aps::ApsContext*, aps::IEvaluationFunction*, double&) const {
  return true;
}

// One refusing validator is enough to stop; with no validators every operation is adjustable.
bool OptimizerBase::adjustable(const boost::shared_ptr<aps::Operation>& operation) const {
  for (const boost::shared_ptr<AdjustValidator>& validator : validators) {
    if (!validator->adjustable(operation)) return false;
  }
  return true;
}

// Rebuilds both indexes from the context, so a second call replaces what the first one built. A
// null context clears them, yet is still passed to the validators.
void OptimizerBase::init(const aps::ApsContext* context) {
  for (const boost::shared_ptr<AdjustValidator>& validator : validators) validator->init(context);
  anchors = context ? std::make_shared<const adjustment_anchors::PlantIndex>(*context)
                    : std::shared_ptr<const adjustment_anchors::PlantIndex>();
  planUnits = context ? std::make_shared<const PlanUnitsKept>(*context) : std::shared_ptr<const PlanUnitsKept>();
}

// The base accepts every pair. An override narrows next() and the two range searches below, which
// all ask this method.
bool OptimizerBase::canSwap(const boost::shared_ptr<aps::Operation>&, const boost::shared_ptr<aps::Operation>&,
                            const boost::shared_ptr<aps::Operation>&) const {
  return true;
}

// The range starts at the located operation itself. For an operation at the end position the range
// is empty and its reference operation stays unset.
OptimizerBase::ForwardRange OptimizerBase::getIteratorRange(const OperationWithContainer& located) const {
  ForwardRange range;
  range.container = located;
  range.begin = range.container.position;
  range.end = range.container.operations->end();
  if (range.begin != range.end) range.operation = *range.begin;
  return range;
}

OptimizerBase::ReverseRange OptimizerBase::getReverseIteratorRange(const OperationWithContainer&) const {
  return ReverseRange();
}

// The search includes range.begin, so with the base canSwap it returns the range's first element.
// A failed search gives range.end, which callers must compare against before dereferencing.
OptimizerBase::Position OptimizerBase::getNextOperation(const ForwardRange& range,
                                                        const boost::shared_ptr<aps::Operation>& operation) const {
  for (Position at = range.begin; at != range.end; ++at) {
    if (canSwap(*at, operation, range.operation)) return at;
  }
  return range.end;
}

OptimizerBase::ReversePosition OptimizerBase::getPrevOperation(
    const ReverseRange& range, const boost::shared_ptr<aps::Operation>& operation) const {
  for (ReversePosition at = range.begin; at != range.end; ++at) {
    if (canSwap(*at, operation, range.operation)) return at;
  }
  return range.end;
}

const aps::Operation* OptimizerBase::getPrevOperation(const aps::Operation* operation) const {
  return routing_predecessor::lastEnding(operation);
}

// The lookup fills in the index as well as the sequence, so it has to run before the iterator is
// formed. The record points back to this optimiser and must not outlive it. The operation must
// already be owned by a shared_ptr, or shared_from_this fails.
OptimizerBase::OperationWithContainer OptimizerBase::getOperationInfo(const aps::Operation* operation) const {
  OperationWithContainer located;
  std::size_t position = 0;
  located.operations = plan_sequence::onMainResource(operation, position);
  located.position = located.operations->begin() + static_cast<std::ptrdiff_t>(position);
  located.owner = this;
  located.operation = const_cast<aps::Operation*>(operation)->shared_from_this();
  return located;
}

// Writes to the live operations: three in sequence get priorities 0, 1 and 2, replacing what they
// had. The returned raw pointers own nothing and rely on the sequence to keep the operations
// alive.
std::vector<aps::Operation*> OptimizerBase::numberSequence(const OperationWithContainer& located) {
  std::vector<aps::Operation*> operations;
  operations.reserve(located.operations->size());
  int position = 0;
  for (const boost::shared_ptr<aps::Operation>& operation : *located.operations) {
    operation->setPriority(position++);
    operations.push_back(operation.get());
  }
  return operations;
}

// Takes the located record by value, because prev() moves its position and the caller's copy must
// stay where it was.
bool OptimizerBase::optimizerPrev(OperationWithContainer located, aps::ApsContext* context, double& best,
                                  aps::IEvaluationFunction* evaluation) const {
  const std::vector<aps::Operation*> operations = numberSequence(located);
  boost::shared_ptr<aps::Operation> neighbour = located.prev();
  // An operation already at the front gets no trial at all, not even the one with a null
  // neighbour.
  if (!neighbour) return false;
  for (std::uint64_t trial = 0;; ++trial) {
    // A null neighbour is still tried once, as the start of the resource; this flag then ends the
    // loop after that trial.
    const bool hadNeighbour = static_cast<bool>(neighbour);
    if (adjust(located.operation, neighbour, context, operations, best, evaluation)) return true;
    if (!hadNeighbour) return false;
    // Past the first operation the next trial names none: the start of the resource.
    neighbour = located.prev();
    // The limit is tested after the trial, so a maxSearchCount of 2 allows trials 0, 1 and 2.
    if (trial == maxSearchCount) return false;
  }
}

bool OptimizerBase::optimizerNext(OperationWithContainer located, aps::ApsContext* context, double& best,
                                  aps::IEvaluationFunction* evaluation) const {
  const std::vector<aps::Operation*> operations = numberSequence(located);
  boost::shared_ptr<aps::Operation> neighbour = located.next();
  for (std::uint64_t trial = 0; neighbour; ++trial) {
    // Here the limit is tested before the trial, so a maxSearchCount of 2 allows trials 0 and 1,
    // and 0 allows none.
    if (trial == maxSearchCount) return false;
    if (adjust(located.operation, neighbour, context, operations, best, evaluation)) return true;
    neighbour = located.next();
  }
  return false;
}

// Locates the operation once and hands each direction its own copy, so the forward walk starts
// from the original position and not from where the backward walk stopped. A kept backward move
// ends the search before any forward trial.
bool OptimizerBase::optimizerPrevThenNext(aps::Operation* operation, aps::ApsContext* context, double& best,
                                          aps::IEvaluationFunction* evaluation) const {
  const OperationWithContainer located = getOperationInfo(operation);
  if (optimizerPrev(located, context, best, evaluation)) return true;
  return optimizerNext(located, context, best, evaluation);
}

}  // namespace algorithm
