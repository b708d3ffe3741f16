// The family of split children of a run-time operation: cutting children off
// a root (tentatively, so the assignment engine can try a placement before
// the root counts the quantity as taken), making them effective, taking them
// back and relinking their routing to the pieces of the root's neighbours.
//
// A root's left quantity is never stored: it is always its quantity less the
// quantities of the children it lists, so listing and unlisting a child is
// the whole bookkeeping and nothing can drift out of step.
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

#include <boost/assert.hpp>
#include <boost/make_shared.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/OperationImpl.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/OperationWrapper.h"
#include "kernel/obj/PlanUnit.h"
#include "obj/QuantityTakenBy.h"

namespace aps {

namespace {

OperationWrapper* asWrapper(const boost::shared_ptr<Operation>& operation) {
  OperationWrapper* wrapper = dynamic_cast<OperationWrapper*>(operation.get());
  BOOST_ASSERT(wrapper);
  return wrapper;
}

std::string childId(const std::string& rootId, unsigned long index) { return rootId + "_" + std::to_string(index); }

// The parent id a child of `root` carries. A root bound from its input
// record has the record's id, so the children point into the record they
// already share instead of each holding a copy of the string. Parent ids
// are only read; the record's id never changes after binding.
boost::shared_ptr<std::string> splitParentIdOf(const std::string& rootId, const boost::shared_ptr<OperationImpl>& impl) {
  if (impl && impl->getId() == rootId) {
    return boost::shared_ptr<std::string>(impl, const_cast<std::string*>(&impl->getId()));
  }
  return boost::make_shared<std::string>(rootId);
}

// Takes every occurrence of `operation` out of `list`; false when there was
// none to take.
bool removeFrom(const OperationWrapper::Neighbours& list, const Operation* operation) {
  if (!list) return false;
  const auto end = std::remove(list->begin(), list->end(), operation);
  const bool found = end != list->end();
  list->erase(end, list->end());
  return found;
}

void reportNotLinked(const Operation* operation, const Operation* neighbour) {
  LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(),
                  "工序:" << operation->getId() << "不在当前路径里，请检查!" << neighbour->getId());
}

// The result writes quantities with two decimals. Once pieces are cut, a
// rest below what it can write (the pieces' shares summed with rounding, or
// a sliver of work) is nothing left: no piece of its own takes a resource
// for it.
constexpr double kSliver = 0.005;

}  // namespace

double quantityTakenBy(const Operation& root, const Operation& child) {
  for (const boost::shared_ptr<Operation>& member : child.getGroupMembers()) {
    if (member && member->getType() == Operation::SUB_OPERATION && member->getParentOperationPtr().get() == &root)
      return member->getQuantity();
  }
  return child.getQuantity();
}

double OperationWrapper::getSplittedQuantity() const {
  if (type_ == SUB_OPERATION) return 0.0;
  double split = 0.0;
  for (const boost::shared_ptr<Operation>& child : splitted_operations_) {
    BOOST_ASSERT(child);
    split += quantityTakenBy(*this, *child);
  }
  return split;
}

double OperationWrapper::getLeftQuantity() const {
  if (type_ == SUB_OPERATION) {
    const boost::shared_ptr<Operation> parent = parent_operation_.lock();
    BOOST_ASSERT(parent);
    return parent->getLeftQuantity();
  }
  const double split = getSplittedQuantity();
  if (split > quantity_) return 0.0;
  const double left = quantity_ - split;
  return split > 0.0 && left < kSliver ? 0.0 : left;
}

boost::shared_ptr<Operation> OperationWrapper::getParentOperationPtr() const {
  if (type_ == SUB_OPERATION) return parent_operation_.lock();
  return boost::const_pointer_cast<Operation>(shared_from_this());
}

const std::string& OperationWrapper::getPlanUnitId() const {
  const boost::shared_ptr<PlanUnit> planUnit = plan_unit_.lock();
  BOOST_ASSERT(planUnit);
  return planUnit->id;
}

void OperationWrapper::addCancelledOperation(boost::shared_ptr<Operation> operation) {
  seldom().cancelledOperations.push_back(std::move(operation));
}

boost::shared_ptr<Operation> OperationWrapper::split(double quantity) {
  if (type_ == SUB_OPERATION) {
    // A sub-operation is re-cut in place: it keeps its place in the family
    // (index, id, parent) and only takes the new quantity and links.
    if (!(getLeftQuantity() > 0.0)) return {};
    quantity_ = quantity;
    is_original_ = false;
    setNeighbors();
    refresh();
    updateBreakLimitTags();
    return shared_from_this();
  }

  if (!(getLeftQuantity() > 0.0)) return {};
  const double taken = getSplittedQuantity();

  // Pooled: a piece per placed operation lives for the whole run, and in one
  // block with its count it would fall into the allocator's next size class.
  const boost::shared_ptr<OperationWrapper> child = TBQ_SharedNew<OperationWrapper>();
  child->impl_ = impl_;
  child->copySeldomOf(*this);
  child->type_ = SUB_OPERATION;
  child->status_ = status_;
  child->index_ = splitted_operations_.size();
  child->assigned_index_ = assigned_index_;
  child->id_ = childId(id_, child->index_);
  child->parent_id_ = splitParentIdOf(id_, impl_);
  child->quantity_ = std::min(quantity, quantity_ - taken);
  child->plan_unit_ = plan_unit_;
  child->earliest_start_ = earliest_start_;
  child->latest_end_ = latest_end_;
  child->shareCandidatesOf(*this);
  child->is_original_ = false;
  child->the_way_to_get_time_block_ = the_way_to_get_time_block_;
  child->round_earliest_begin_ = round_earliest_begin_;
  child->parent_operation_ = shared_from_this();
  child->counters_ = counters_;
  child->setNeighbors();
  child->updateBreakLimitTags();
  return child;
}

boost::shared_ptr<Operation> OperationWrapper::splitWithEffective(double quantity) {
  const boost::shared_ptr<Operation> child = split(quantity);
  BOOST_ASSERT(child);
  child->makeTheSplitEffective(true);
  return child;
}

void OperationWrapper::makeTheSplitEffective(bool relink) {
  const boost::shared_ptr<Operation> parent = parent_operation_.lock();
  BOOST_ASSERT(parent);
  parent->addSplitOperation(shared_from_this(), relink);
}

void OperationWrapper::addSplitOperation(const boost::shared_ptr<Operation>& child, bool relink) {
  std::vector<std::int32_t> indices{-1};
  double before = 0.0;
  for (const boost::shared_ptr<Operation>& held : splitted_operations_) {
    indices.push_back(static_cast<std::int32_t>(held->getIndex()));
    before += quantityTakenBy(*this, *held);
  }

  OperationWrapper* wrapper = asWrapper(child);
  wrapper->impl_ = impl_;
  wrapper->shareCandidatesOf(*this);
  wrapper->takeCustomerOrdersOf(*this);

  // The smallest free index is reused, so a retrieved child's number (and id)
  // goes to the next child made effective.
  std::sort(indices.begin(), indices.end());
  for (std::size_t i = 1; i < indices.size(); ++i) {
    if (indices[i] - indices[i - 1] > 1) {
      wrapper->index_ = static_cast<unsigned long>(indices[i - 1] + 1);
      wrapper->id_ = childId(id_, wrapper->index_);
      break;
    }
  }

  if (relink) linkPiece(wrapper, before);
  splitted_operations_.push_back(child);
}

bool OperationWrapper::updateSplit(const boost::shared_ptr<Operation>& child) {
  BOOST_ASSERT(child);
  for (boost::shared_ptr<Operation>& held : splitted_operations_) {
    if (held->getId() == child->getId()) {
      held = child;
      return true;
    }
  }
  return false;
}

void OperationWrapper::setSplittedOperations(const std::vector<boost::shared_ptr<Operation>>& children, bool relink) {
  splitted_operations_ = children;
  const boost::shared_ptr<Operation> self = shared_from_this();
  double offset = 0.0;
  unsigned long index = 0;
  for (const boost::shared_ptr<Operation>& child : splitted_operations_) {
    OperationWrapper* wrapper = asWrapper(child);
    wrapper->impl_ = impl_;
    wrapper->shareCandidatesOf(*this);
    wrapper->plan_unit_ = plan_unit_;
    wrapper->takeCustomerOrdersOf(*this);
    wrapper->parent_operation_ = self;
    wrapper->index_ = index++;
    wrapper->counters_ = counters_;
    if (relink) linkPiece(wrapper, offset);
    offset += wrapper->quantity_;
  }
}

void OperationWrapper::moveSplitOperationAfter(const Operation* child, const Operation* anchor) {
  BOOST_ASSERT(type_ != SUB_OPERATION);
  const auto held = std::find_if(splitted_operations_.begin(), splitted_operations_.end(),
                                 [child](const boost::shared_ptr<Operation>& piece) { return piece.get() == child; });
  if (held == splitted_operations_.end() || held->get() == anchor) return;
  const boost::shared_ptr<Operation> moved = *held;
  splitted_operations_.erase(held);
  const auto at = std::find_if(splitted_operations_.begin(), splitted_operations_.end(),
                               [anchor](const boost::shared_ptr<Operation>& piece) { return piece.get() == anchor; });
  splitted_operations_.insert(at == splitted_operations_.end() ? at : at + 1, moved);
}

void OperationWrapper::relinkSplitOperation(Operation* child) {
  BOOST_ASSERT(type_ != SUB_OPERATION);
  OperationWrapper* wrapper = dynamic_cast<OperationWrapper*>(child);
  BOOST_ASSERT(wrapper);
  double offset = 0.0;
  for (const boost::shared_ptr<Operation>& held : splitted_operations_) {
    if (held.get() == child) break;
    offset += quantityTakenBy(*this, *held);
  }
  if (const Neighbours& prevs = wrapper->prev4routing_) {
    for (Operation* prev : *prevs) removeFrom(prev->getNext4Routing(), child);
  }
  if (const Neighbours& nexts = wrapper->next4routing_) {
    for (Operation* next : *nexts) removeFrom(next->getPrev4Routing(), child);
  }
  wrapper->prev4routing_.reset();
  wrapper->next4routing_.reset();
  linkPiece(wrapper, offset);
}

void OperationWrapper::linkPiece(OperationWrapper* child, double offset) const {
  if (next4routing_) {
    child->next4routing_ = TBQ_SharedNew<std::vector<Operation*>>();
    bindNextRelation(child, next4routing_, offset, true, false);
  }
  if (prev4routing_) {
    child->prev4routing_ = TBQ_SharedNew<std::vector<Operation*>>();
    bindPrevRelation(child, prev4routing_, offset, true, false);
  }
}

Operation* OperationWrapper::splitSubOperation(double quantity) {
  const boost::shared_ptr<Operation> rootOperation = parent_operation_.lock();
  BOOST_ASSERT(rootOperation);
  OperationWrapper* root = asWrapper(rootOperation);

  const boost::shared_ptr<OperationWrapper> piece = TBQ_SharedNew<OperationWrapper>();
  piece->impl_ = impl_;
  piece->type_ = SUB_OPERATION;
  piece->index_ = index_ + 1;
  piece->assigned_index_ = assigned_index_;
  piece->id_ = childId(id_, index_ + 1);
  piece->parent_id_ = boost::make_shared<std::string>(id_);
  piece->quantity_ = quantity;
  piece->plan_unit_ = plan_unit_;
  piece->takeCustomerOrdersOf(*this);
  piece->earliest_start_ = earliest_start_;
  piece->latest_end_ = latest_end_;
  // Own candidates with own duration records: the piece may be sized
  // differently from the operation it is cut from, on the same plans.
  piece->candidates_ = boost::make_shared<CandidateLists>();
  for (const Candidate& candidate : candidates_->all) {
    BOOST_ASSERT(candidate && candidate->getImpl());
    const Candidate copy =
        TBQ_SharedNew<CandidateResource>(boost::make_shared<CandidateResourceImpl>(*candidate->getImpl()));
    copy->setSolution(candidate->getSolution());
    piece->candidates_->all.push_back(copy);
  }
  piece->is_original_ = false;
  piece->parent_operation_ = shared_from_this();
  if (const boost::shared_ptr<LastScheduleInfo>& last = getLastScheduledInfo()) {
    piece->setLastScheduledInfo(boost::make_shared<LastScheduleInfo>(*last));
  }
  if (next4routing_) piece->next4routing_ = TBQ_SharedNew<std::vector<Operation*>>(*next4routing_);
  if (prev4routing_) piece->prev4routing_ = TBQ_SharedNew<std::vector<Operation*>>(*prev4routing_);
  piece->refresh();

  std::vector<boost::shared_ptr<Operation>>& family = root->splitted_operations_;
  const std::size_t at = std::min<std::size_t>(piece->index_, family.size());
  family.insert(family.begin() + static_cast<std::ptrdiff_t>(at), piece);
  for (std::size_t i = at; i < family.size(); ++i) family[i]->setIndex(i);

  quantity_ -= quantity;
  return piece.get();
}

void OperationWrapper::retrieve(bool unlink) {
  if (type_ != SUB_OPERATION) {
    throw std::runtime_error("工序：" + id_ + "回收错误，当前工序需要子工序，但是实际为父工序");
  }
  const boost::shared_ptr<Operation> parent = parent_operation_.lock();
  BOOST_ASSERT(parent);
  parent->retrieveOperation(this, unlink);
}

void OperationWrapper::retrieveOperation(Operation* child, bool unlink) {
  if (type_ == SUB_OPERATION) {
    throw std::runtime_error("工序" + (child ? child->getId() : std::string()) +
                             "回收错误，当前工序为子工序，实际是要父工序");
  }
  BOOST_ASSERT(child);

  const auto listed = std::find_if(splitted_operations_.begin(), splitted_operations_.end(),
                                   [child](const boost::shared_ptr<Operation>& held) { return held.get() == child; });

  if (child->isOriginalOperation()) {
    const boost::shared_ptr<Operation> owner = child->getParentOperationPtr();
    if (owner) {
      const boost::shared_ptr<Operation> shared = listed != splitted_operations_.end() ? *listed
                                                                                       : child->shared_from_this();
      // A child taken back twice is still one cancelled operation.
      const std::vector<boost::shared_ptr<Operation>>& cancelled = owner->getCancelledOperations();
      if (std::find(cancelled.begin(), cancelled.end(), shared) == cancelled.end()) owner->addCancelledOperation(shared);
    }
  }

  if (unlink) {
    if (const Neighbours& prevs = child->getPrev4Routing()) {
      for (Operation* prev : *prevs) {
        if (!removeFrom(prev->getNext4Routing(), child)) reportNotLinked(child, prev);
      }
      prevs->clear();
    }
    if (const Neighbours& nexts = child->getNext4Routing()) {
      for (Operation* next : *nexts) {
        if (!removeFrom(next->getPrev4Routing(), child)) reportNotLinked(child, next);
      }
      nexts->clear();
    }
  }

  // Only this child leaves the list, whether or not its links are undone.
  const auto still = std::find_if(splitted_operations_.begin(), splitted_operations_.end(),
                                  [child](const boost::shared_ptr<Operation>& held) { return held.get() == child; });
  if (still != splitted_operations_.end()) splitted_operations_.erase(still);
}

void OperationWrapper::clearSplittedOperations() {
  if (type_ == SUB_OPERATION) {
    if (!schedule_) return;
    // Hold the placement: unassigning detaches it from this operation.
    const boost::shared_ptr<OperationSchedule> placement = schedule_;
    // Dropped first, so that taking the placement back does not ask the
    // neighbours to restore pieces this placement never swapped in.
    placement->setCarriedSetup({});
    placement->setCarriedCleanup({});
    placement->setUnAssigned(true);
    retrieve(true);
    return;
  }

  std::vector<boost::shared_ptr<Operation>> remaining;
  const std::vector<boost::shared_ptr<Operation>> children = splitted_operations_;
  for (const boost::shared_ptr<Operation>& child : children) {
    if (child->getStatus() == StatusEnum::timeToPlan) {
      remaining.push_back(child);
    } else {
      child->clearSplittedOperations();
    }
  }
  splitted_operations_ = remaining;
}

}  // namespace aps
