#include <stdexcept>

#include "algorithm/module/OutsourceDetectModule.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <utility>

#include <boost/make_shared.hpp>
#include <boost/optional.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>
#include <json/value.h>

#include "algorithm/module/ProgressDisplay.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/FailedReason.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/strategy/ResourceCompareStrategy.h"
#include "kernel/strategy/ScheduleComparator.h"
#include "kernel/utility/OperationAssignHelperWithSplit.h"
#include "libkestrel/json/JsonHelpers.h"
#include "module/plan/FrozenWork.h"
#include "module/plan/OperationsPlanKept.h"
#include "module/plan/PlacedBacklog.h"
#include "module/plan/SplitPieceTakeDown.h"
#include "objweave/objweave.h"

namespace algorithm {

namespace {

// Times in the order of their tick counts: minus infinity, real times, not
// a date-time, plus infinity.
bool later(const boost::posix_time::ptime& a, const boost::posix_time::ptime& b) {
  auto rank = [](const boost::posix_time::ptime& t) {
    return t.is_neg_infinity() ? 0 : t.is_not_a_date_time() ? 2 : t.is_pos_infinity() ? 3 : 1;
  };
  if (rank(a) != rank(b)) return rank(a) > rank(b);
  return rank(a) == 1 && a > b;
}

bool atOrAfter(const boost::posix_time::ptime& a, const boost::posix_time::ptime& b) { return !later(b, a); }

// The module's resource order when none is configured.
boost::shared_ptr<OutsourceDetectModule::ResourceComparator> earliestAvailable() {
  const auto comparator = aps::TBQ_SharedNew<OutsourceDetectModule::ResourceComparator>();
  const Json::Value strategies = libkestrel::Str2Json("{ \"earliestAvailable\":{}}");
  for (const std::string& name : strategies.getMemberNames()) {
    Json::Value one(Json::objectValue);
    one[name] = strategies[name];
    comparator->strategies.push_back(
        aps::RegistersManager::createObj<boost::shared_ptr<aps::ResourceCompareStrategy>, std::map<std::string, int>>(
            aps::RegistersKey::RESOURCE_COMPARE, one, nullptr));
  }
  return comparator;
}

constexpr double kUnitTolerance = 1e-9;

// Whether the units of `predecessor` from `from` to its end, which the rest
// of a successor pairs with, all stand on the plan: the split pieces take
// the units one after the other, in split order, as the kernel links a new
// piece to its neighbours' pieces; a piece whose share reaches into that
// range without a placement, or units no piece holds, leave it short.
bool placesUnitsFrom(const aps::Operation& predecessor, double from) {
  const double to = predecessor.getQuantity();
  double covered = 0;
  for (const boost::shared_ptr<aps::Operation>& piece : predecessor.getSplittedOperations()) {
    if (!piece) continue;
    const double begin = covered;
    covered += piece->getQuantity();
    if (covered > from + kUnitTolerance && begin + kUnitTolerance < to && !holdsPlacement(*piece)) return false;
  }
  return covered + kUnitTolerance >= to || holdsPlacement(predecessor);
}

bool saysPredecessorUnplaced(const aps::Operation& operation) {
  for (const Json::Value& reason : operation.getFailedReason()) {
    if (reason["type"].asString() == aps::FailedReasonType::PREVIOUS_OR_NEXT_UN_SCHEDULED) return true;
  }
  return false;
}

}  // namespace

OutsourceDetectModule::OutsourceDetectModule()
    : assignHelper_(boost::make_shared<aps::OperationAssignHelperWithSplit>()) {
  schedulingParameter_.beginTime = boost::posix_time::ptime(boost::gregorian::date(1990, 1, 1));
  schedulingParameter_.endTime = boost::posix_time::ptime(boost::gregorian::date(9999, 1, 1));
}

OutsourceDetectModule::~OutsourceDetectModule() = default;

void OutsourceDetectModule::setBind(objweave::Binder* binder, bool) {
  const std::string outsource = "outsource";
  binder->bind("tag", tag, &outsource);
  if (dynamic_cast<objweave::JsonDecodeBinder*>(binder->getBinderImp()) != nullptr) {
    sortStrategyForResource = aps::bindResourceComparator(binder, "sortStrategyForResource");
  }
}

void OutsourceDetectModule::processSpec(aps::ApsContext* context) {
  // A late last step is placed again forwards from its predecessors' ends;
  // in a backward plan those predecessors were placed after it, against the
  // place it leaves, so the step would land before the work it waits for.
  const boost::shared_ptr<aps::SchedulingParameter>& parameter = context->schedulingParameter;
  if (parameter && parameter->scheduleDirection && *parameter->scheduleDirection == aps::DirectionEnum::Reverse) {
    throw std::runtime_error(
        "outsourceDetectModule: \"scheduleDirection\" \"Reverse\" is not served: this module places late last "
        "steps again forwards after their predecessors; run it with \"Positive\"");
  }
  const boost::shared_ptr<aps::ApsContext> clone = context->clone();
  resetSchedulingParameter(*clone->schedulingParameter);
  frozen_.reset(new FrozenWork(*clone));
  for (const aps::Operation* operation : distinctBacklog(*clone)) backlog_.emplace(operation, backlog_.size());
  const std::vector<aps::Operation*> candidates = getReassignOperationsNew(*clone);
  Chain chain;
  int depth = 0;
  for (aps::Operation* candidate : candidates) depthProcess(candidate, chain, depth);
  backlog_.clear();
  frozen_.reset();
}

void OutsourceDetectModule::resetSchedulingParameter(aps::SchedulingParameter& parameter) {
  const boost::shared_ptr<ResourceComparator> fallback = earliestAvailable();
  parameter.sortStrategyForResource = sortStrategyForResource
                                          ? boost::shared_ptr<aps::IScheduleComparator>(sortStrategyForResource)
                                          : boost::shared_ptr<aps::IScheduleComparator>(fallback);
  schedulingParameter_ = parameter;
  assignHelper_->init(parameter.sortStrategyForResource, parameter.assignStrategyForOperation);
}

std::vector<aps::Operation*> OutsourceDetectModule::getReassignOperationsNew(const aps::ApsContext& context) const {
  std::vector<aps::Operation*> candidates;
  for (const boost::shared_ptr<aps::WorkOrder>& order : context.workOrders) {
    for (const boost::shared_ptr<aps::PlanUnit>& unit : order->planUnits) {
      if (!unit || unit->operations.empty()) continue;
      aps::Operation* last = unit->operations.back().get();
      const bool late = isLate(last);
      const bool outside = hasOutsource(last);
      if (late && outside) candidates.push_back(last);
    }
  }
  return candidates;
}

bool OutsourceDetectModule::isLate(const aps::Operation* operation) {
  for (const boost::shared_ptr<aps::Operation>& piece : operation->getSplittedOperations()) {
    const boost::shared_ptr<aps::OperationSchedule>& placement = piece->getSchedule();
    if (!placement) return false;
    // The work order hangs off the plan unit: without one there is no due date.
    if (!piece->getPlanUnit()) continue;
    const boost::shared_ptr<aps::WorkOrder> order = piece->getWorkOrder();
    if (order && atOrAfter(placement->endTime(), order->dueDate)) return true;
  }
  return false;
}

bool OutsourceDetectModule::hasOutsource(aps::Operation* operation) const {
  for (const boost::shared_ptr<aps::CandidateResource>& candidate : operation->getCandidateResource()) {
    const boost::shared_ptr<aps::Resource> resource = candidate ? candidate->resource() : nullptr;
    if (resource && resource->tags.count(tag)) return true;
  }
  return false;
}

int OutsourceDetectModule::depthProcess(aps::Operation* operation, Chain& chain, int& depth) {
  ++depth;
  chain.push_back(operation);
  const int result = scheduleOperations(chain);
  const boost::shared_ptr<std::vector<aps::Operation*>>& links = operation->getPrev4Routing();
  if (result == -1 && links && !links->empty()) {
    const std::vector<aps::Operation*> predecessors = *links;
    for (aps::Operation* predecessor : predecessors) {
      depthProcess(predecessor, chain, depth);
      if (!isLate(chain.front())) break;
      aps::Operation* replacement = nullptr;
      for (aps::Operation* other : predecessors) {
        if (later(other->getLatestEnd(), predecessor->getLatestEnd())) replacement = other;
      }
      if (!replacement) continue;
      // The replacement is searched in this operation's place; then the
      // operation goes back, so the chain keeps its head and its count.
      chain.pop_back();
      --depth;
      depthProcess(replacement, chain, depth);
      chain.push_back(operation);
      ++depth;
    }
  }
  --depth;
  chain.pop_back();
  return depth;
}

aps::Operation* OutsourceDetectModule::selectNext(std::list<aps::Operation*>& work,
                                                  const std::unordered_set<aps::Operation*>& pending) const {
  for (auto at = work.begin(); at != work.end(); ++at) {
    aps::Operation* const operation = *at;
    bool ready = true;
    if (const boost::shared_ptr<std::vector<aps::Operation*>>& links = operation->getPrev4Routing()) {
      for (aps::Operation* predecessor : *links) ready = ready && !pending.count(predecessor);
    }
    if (!ready) continue;
    work.erase(at);
    for (aps::Operation* piece : frozen_->movablePieces(*operation)) takeDownSplitPiece(*piece);
    return operation;
  }
  return nullptr;
}

void OutsourceDetectModule::place(aps::Operation* operation) const {
  // Nothing left to place: every piece is frozen in place, or the
  // operation stands placed whole.
  const boost::shared_ptr<aps::OperationSchedule>& own = operation->getSchedule();
  if (!(operation->getLeftQuantity() > 0.0) || (own && !own->getAssignedResources().empty())) return;
  if (waitsForUnplacedBacklog(*operation)) {
    // Placed now, its rest would pair with no work of the predecessor and
    // start from the horizon, ahead of work that has not begun: it stays off
    // the plan, as a forward solve leaves it.
    if (!saysPredecessorUnplaced(*operation)) {
      operation->setPreOrNextUnScheduled(true);
      operation->appendFailedReason(aps::Operation::getFailedReasons(
          aps::FailedReasonType::PREVIOUS_OR_NEXT_UN_SCHEDULED, boost::shared_ptr<aps::CandidateResource>(), {}));
    }
    return;
  }
  Json::Value reasons(Json::arrayValue);
  aps::IOperationAssignHelper::Parameter request(operation, schedulingParameter_, nullptr);
  request.failedReasons = &reasons;
  if (!assignHelper_->assign(request) && !reasons.empty()) operation->setFailedReason(reasons);
}

bool OutsourceDetectModule::waitsForUnplacedBacklog(const aps::Operation& operation) const {
  const boost::shared_ptr<std::vector<aps::Operation*>>& links = operation.getPrev4Routing();
  if (!links) return false;
  // The rest to place takes the operation's units from what its pieces
  // hold to its end, and pairs with the same share of each predecessor.
  const double quantity = operation.getQuantity();
  const double offset = operation.getSplittedQuantity();
  for (const aps::Operation* predecessor : *links) {
    if (!predecessor) continue;
    // A split piece stands for the operation it was cut from.
    const aps::Operation* parent = predecessor->getParentOperationPtr().get();
    const aps::Operation& whole = parent ? *parent : *predecessor;
    if (!backlog_.count(&whole)) continue;
    const double from = quantity > kUnitTolerance ? offset * whole.getQuantity() / quantity : 0.0;
    if (!placesUnitsFrom(whole, from)) return true;
  }
  return false;
}

int OutsourceDetectModule::scheduleOperations(const Chain& chain) {
  // Placing the chain changes the plan of its own operations only: they
  // are what is kept, judged and given back.
  boost::optional<OperationsPlanKept> before;
  if (frozen_) before.emplace(*frozen_, backlogOf(chain));
  std::unordered_set<aps::Operation*> pending(chain.begin(), chain.end());
  std::list<aps::Operation*> work(chain.begin(), chain.end());
  aps::Operation* next = selectNext(work, pending);
  ProgressDisplay bar(chain.size(), std::cout, *this);
  while (next) {
    bar.advance();
    pending.erase(next);
    place(next);
    next = selectNext(work, pending);
  }
  bar.finish();
  if (before) {
    const std::string lost = before->shortfall();
    if (!lost.empty()) {
      LOG4CPLUS_WARN(log4cplus::Logger::getRoot(), "outsourceDetectModule: placing " << chain.front()->getId()
                                                       << " again left " << lost << "; the plan is put back");
      before->restore();
      return -1;
    }
  }
  return isLate(chain.front()) ? -1 : 0;
}

std::vector<aps::Operation*> OutsourceDetectModule::backlogOf(const Chain& chain) const {
  std::vector<std::pair<std::size_t, aps::Operation*>> ranked;
  for (aps::Operation* operation : chain) {
    const auto found = backlog_.find(operation);
    if (found != backlog_.end()) ranked.emplace_back(found->second, operation);
  }
  std::sort(ranked.begin(), ranked.end());
  ranked.erase(std::unique(ranked.begin(), ranked.end()), ranked.end());
  std::vector<aps::Operation*> operations;
  for (const auto& one : ranked) operations.push_back(one.second);
  return operations;
}

}  // namespace algorithm
