// Routing links of the run-time operation: adding neighbours, linking split
// pieces to the pieces of their neighbours by quantity share, and the
// readiness and connection questions that read the links.
#include <string>

#include <boost/assert.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/OperationWrapper.h"
#include "kernel/obj/PlanUnit.h"
#include "obj/QuantityTakenBy.h"

namespace aps {

namespace {

typedef OperationWrapper::Neighbours Neighbours;

// Appends `operation` unless an entry with its key string is there already.
void addNeighbour(Neighbours& list, Operation* operation) {
  if (!list) list = TBQ_SharedNew<std::vector<Operation*>>();
  const std::string key = operation->getKeyStr();
  for (const Operation* held : *list) {
    if (held->getKeyStr() == key) return;
  }
  list->push_back(operation);
}

bool inOtherPlanUnit(const Operation* target, const Operation* neighbour) {
  const boost::shared_ptr<PlanUnit> own = target->getPlanUnit();
  const boost::shared_ptr<PlanUnit> theirs = neighbour->getPlanUnit();
  BOOST_ASSERT(own && theirs);
  return own->id != theirs->id;
}

// Which way a piece is being linked: to the pieces of its successors or of
// its predecessors. The walk is the same; only the lists differ.
enum class Direction { next, prev };

// Links `target` to every split child of each neighbour in `links` whose
// share of the neighbour's quantity overlaps the share the target takes of
// its parent's, scaled by the ratio of the two quantities. A group among the
// children counts with what its member of that neighbour holds. A child whose
// share ends exactly where the target's begins is not linked; the walk
// stops at the child whose share reaches the end of the target's.
void bindByShare(Direction direction, Operation* target, const Neighbours& links, double offset, bool linkBack,
                 bool samePlanUnitOnly) {
  if (!links || links->empty()) return;
  BOOST_ASSERT(target);
  const boost::shared_ptr<Operation> parent = target->getParentOperationPtr();
  BOOST_ASSERT(parent);
  const double base = parent->getQuantity();
  const double quantity = target->getQuantity();
  const Neighbours& own = direction == Direction::next ? target->getNext4Routing() : target->getPrev4Routing();
  BOOST_ASSERT(own);

  for (Operation* neighbour : *links) {
    BOOST_ASSERT(neighbour);
    if (samePlanUnitOnly && inOtherPlanUnit(target, neighbour)) continue;
    const double ratio = neighbour->getQuantity() / base;
    const double from = offset * ratio;
    const double to = (offset + quantity) * ratio;
    double covered = 0;
    for (const boost::shared_ptr<Operation>& child : neighbour->getSplittedOperations()) {
      if (child.get() == target) continue;
      covered += quantityTakenBy(*neighbour, *child);
      if (from < covered) {
        if (linkBack) {
          // A piece without the list of the reverse direction still gets the
          // one-way link: losing it would leave the target unordered.
          const Neighbours& back = direction == Direction::next ? child->getPrev4Routing() : child->getNext4Routing();
          if (back) {
            back->push_back(target);
          } else {
            LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(),
                            "ERROR operation:" << child->getId()
                                               << (direction == Direction::next ? " does not have prev operation:"
                                                                                : " does not have next operation:")
                                               << target->getId());
          }
        }
        own->push_back(child.get());
      }
      if (to <= covered) break;
    }
  }
}

}  // namespace

void OperationWrapper::setPrev4Routing(Operation* operation) {
  BOOST_ASSERT(nullptr != operation);
  addNeighbour(prev4routing_, operation);
  BOOST_ASSERT(operation != this);
}

void OperationWrapper::setNext4Routing(Operation* operation) {
  BOOST_ASSERT(nullptr != operation);
  addNeighbour(next4routing_, operation);
  BOOST_ASSERT(operation != this);
}

void OperationWrapper::bindNextRelation(Operation* target, const Neighbours& links, double offset, bool linkBack,
                                        bool samePlanUnitOnly) const {
  bindByShare(Direction::next, target, links, offset, linkBack, samePlanUnitOnly);
}

void OperationWrapper::bindPrevRelation(Operation* target, const Neighbours& links, double offset, bool linkBack,
                                        bool samePlanUnitOnly) const {
  bindByShare(Direction::prev, target, links, offset, linkBack, samePlanUnitOnly);
}

void OperationWrapper::setNeighbors() {
  if (type_ == ORIGINAL_OPERATION) {
    LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(),
                    "工序:" << id_ << "设置前后工序关系错误，需要子工序，但是当前为父工序!");
    return;
  }
  const boost::shared_ptr<Operation> parent = parent_operation_.lock();
  BOOST_ASSERT(parent);
  // The piece would follow the parent's effective children.
  const double offset = parent->getSplittedQuantity();
  if (parent->getNext4Routing()) {
    next4routing_ = TBQ_SharedNew<std::vector<Operation*>>();
    parent->bindNextRelation(this, parent->getNext4Routing(), offset, false, false);
  }
  if (parent->getPrev4Routing()) {
    prev4routing_ = TBQ_SharedNew<std::vector<Operation*>>();
    parent->bindPrevRelation(this, parent->getPrev4Routing(), offset, false, false);
  }
}

bool OperationWrapper::isPrevAssigned(const std::set<const Operation*>& assigned) const {
  if (!prev4routing_) return true;
  for (const Operation* prev : *prev4routing_) {
    BOOST_ASSERT(prev);
    if (assigned.count(prev) == 0 && !prev->isAllAssigned()) return false;
  }
  return true;
}

IOperation::ConnTypeEnum::Type OperationWrapper::getMainCandidateResConn(const Operation* operation) {
  BOOST_ASSERT(operation);
  for (const Candidate& main : operation->getMainCandidateResources()) {
    BOOST_ASSERT(main && main->getImpl());
    const boost::shared_ptr<ConnTypeEnum::Type>& type = main->getImpl()->connType;
    if (type && *type == ConnTypeEnum::SSEE) return ConnTypeEnum::SSEE;
  }
  return operation->getConnType(nullptr);
}

}  // namespace aps
