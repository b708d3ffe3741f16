// Installing split parts that a what-if pass computed on copies. The copies
// replace the context's parts by id everywhere the context reaches them (the
// parents' lists, the neighbours' links, the resources' current plans), so
// that after the call the copies are the plan; the checks that follow catch
// a pass that handed back parts out of routing order or bound to plans other
// than the ones installed.
#include <map>
#include <string>
#include <vector>

#include <boost/assert.hpp>

#include "kernel/kernel/ApsContext.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/Solution.h"

namespace aps {

namespace {

// Entries share ownership, so a raw pointer taken from the index stays valid at least while the
// index lives.
typedef std::map<std::string, boost::shared_ptr<Operation>> OperationIndex;

// The result refers into the candidate's impl, so it is good only while that impl lives. Candidate
// and impl must both be non-null.
const std::string& resourceIdOf(const boost::shared_ptr<CandidateResource>& candidate) {
  BOOST_ASSERT(candidate && candidate->getImpl());
  return candidate->getImpl()->resourceId;
}

// Rewrites the links in place, so each holder of the same shared vector sees the new pointers. A
// null list is skipped, and a link whose id is not in the index keeps its pointer. The links are
// raw and do not keep a part alive.
void replaceIndexed(const boost::shared_ptr<std::vector<Operation*>>& links, const OperationIndex& index) {
  if (!links) return;
  for (Operation*& linked : *links) {
    const auto found = index.find(linked->getId());
    if (found != index.end()) linked = found->second.get();
  }
}

}  // namespace

// Works in passes whose order matters: index the copies and their plans, swap the copies into the
// parents' lists, rebind plans and links, then check. Rebinding walks the parents' lists, so it
// reaches the copies only once the swap is done.
void ApsContext::updateOperations(const std::list<boost::shared_ptr<Operation>>& ops) {
  OperationIndex new_operations;
  for (const boost::shared_ptr<Operation>& op : ops) new_operations[op->getId()] = op;

  std::map<std::string, boost::shared_ptr<Solution>> plans;
  for (const boost::shared_ptr<Operation>& op : ops) {
    BOOST_ASSERT(op->getSchedule());
    // The schedule's back pointer must name the copy that carries it, whatever operation it named
    // before.
    op->getSchedule()->setOperation(op.get());
    new_operations[op->getId()] = op;
    for (const boost::shared_ptr<CandidateResource>& candidate : op->getAllCandidateResources()) {
      // One plan is kept per resource id, and the last one met wins. If the first part brings plan
      // P1 for R1 and the second brings P2, plans holds P2 for R1, and rebinding gives P2 to both.
      plans[resourceIdOf(candidate)] = candidate->getSolution();
    }
  }

  OperationIndex normal_operations;
  // The vector keeps the context's order for the walks below, while the map serves the lookup by
  // parent id.
  std::vector<boost::shared_ptr<Operation>> originals;
  for (const boost::shared_ptr<Operation>& operation : operations) {
    if (operation->getType() != Operation::ORIGINAL_OPERATION) continue;
    originals.push_back(operation);
    normal_operations[operation->getId()] = operation;
  }

  for (const boost::shared_ptr<Operation>& original : originals) {
    // A copy: updateSplit replaces entries of the list being walked.
    const std::vector<boost::shared_ptr<Operation>> parts = original->getSplittedOperations();
    for (const boost::shared_ptr<Operation>& part : parts) {
      const auto indexed = new_operations.find(part->getId());
      // A part that is not among the copies keeps its place in the parent's list.
      if (indexed == new_operations.end()) continue;
      const boost::shared_ptr<Operation>& new_operation = indexed->second;
      if (new_operation->getType() != Operation::SUB_OPERATION) continue;
      BOOST_ASSERT(new_operation->getParentOperation());
      // The parent comes from the id the copy itself carries, not from the original being walked,
      // and it must be an original operation of this context.
      const auto parent_operation = normal_operations.find(*new_operation->getParentOperation());
      BOOST_ASSERT(normal_operations.end() != parent_operation);
      // The call stays outside the assertion because BOOST_ASSERT may compile to nothing, and the
      // replacement has to happen in such builds too.
      const bool replaced = parent_operation->second->updateSplit(new_operation);
      BOOST_ASSERT(replaced);
      (void)replaced;
    }
  }

  // Covers the untouched parts as well as the copies: an untouched part may use a resource whose
  // plan was just replaced, or link to a neighbour that was.
  for (const boost::shared_ptr<Operation>& original : originals) {
    for (const boost::shared_ptr<Operation>& part : original->getSplittedOperations()) {
      for (const boost::shared_ptr<CandidateResource>& candidate : part->getAllCandidateResources()) {
        const auto recorded = plans.find(resourceIdOf(candidate));
        if (recorded == plans.end()) continue;
        // The candidate's own resource is preferred, then the one the plan names. With neither,
        // only the candidate is rebound.
        Resource* resource = candidate->resource() ? candidate->resource().get()
                             : recorded->second ? recorded->second->getResource() : nullptr;
        if (resource) resource->setCurentSolution(recorded->second);
        candidate->setSolution(recorded->second);
      }
      // Without this step the links would still point at the replaced parts, which the parent's
      // list no longer holds.
      replaceIndexed(part->getPrev4Routing(), new_operations);
      replaceIndexed(part->getNext4Routing(), new_operations);
    }
  }

  // From here on nothing is changed; the loops only assert what the passes above should have
  // established.
  for (const boost::shared_ptr<Operation>& original : originals) {
    for (const boost::shared_ptr<Operation>& operation : original->getSplittedOperations()) {
      const auto iter = new_operations.find(operation->getId());
      // Compares pointers, not ids: the listed part must be the very object that was handed in.
      if (iter != new_operations.end()) BOOST_ASSERT(operation == iter->second);
      if (const boost::shared_ptr<std::vector<Operation*>>& prevs = operation->getPrev4Routing()) {
        for (const Operation* prev : *prevs) {
          // A pair with a schedule missing on either side is skipped, and so is its identity
          // check.
          if (operation->getSchedule() && prev->getSchedule()) {
            // The connection type of the later part picks the times to compare: ends for ES,
            // starts otherwise. With ES, a predecessor ending at 10:00 and a part ending at 09:50
            // fail, while equal ends pass. Overlap is allowed in both cases.
            if (operation->getConnType(nullptr) == IOperation::ConnTypeEnum::ES) {
              BOOST_ASSERT(operation->getSchedule()->endTime() >= prev->getSchedule()->endTime());
            } else {
              BOOST_ASSERT(operation->getSchedule()->beginTime() >= prev->getSchedule()->beginTime());
            }
            const auto iter = new_operations.find(prev->getId());
            if (iter != new_operations.end()) BOOST_ASSERT(prev == iter->second.get());
          }
        }
      }
      if (const boost::shared_ptr<std::vector<Operation*>>& nexts = operation->getNext4Routing()) {
        for (const Operation* next : *nexts) {
          if (operation->getSchedule() && next->getSchedule()) {
            // The same rule seen from the other side: the successor is the later part here, so its
            // connection type decides.
            if (next->getConnType(nullptr) == IOperation::ConnTypeEnum::ES) {
              BOOST_ASSERT(next->getSchedule()->endTime() >= operation->getSchedule()->endTime());
            } else {
              BOOST_ASSERT(next->getSchedule()->beginTime() >= operation->getSchedule()->beginTime());
            }
            const auto iter = new_operations.find(next->getId());
            if (iter != new_operations.end()) BOOST_ASSERT(next == iter->second.get());
          }
        }
      }
    }
  }

  // Remembers the first plan met for each resource id, including resources that the copies do not
  // use.
  std::map<std::string, boost::shared_ptr<Solution>> seen;
  for (const boost::shared_ptr<Operation>& original : originals) {
    for (const boost::shared_ptr<Operation>& operation : original->getSplittedOperations()) {
      if (operation->getType() == Operation::ORIGINAL_OPERATION) continue;
      for (const boost::shared_ptr<CandidateResource>& r : operation->getAllCandidateResources()) {
        const auto iter = plans.find(resourceIdOf(r));
        if (iter != plans.end()) {
          // For a resource with a recorded plan, the record, the candidate and the resource must
          // share one plan object, and the candidate must have its resource set.
          BOOST_ASSERT_MSG(iter->second == r->getSolution() && r->resource() &&
                               iter->second == r->resource()->getCurentSolution(),
                           "iter->second == r->getSolution() && iter->second == r->resource()->getCurrentSolution()");
        }
        // emplace leaves an existing entry alone, so a false second means the resource was met
        // before and its first plan is compared. R1 seen with P1 and later with P2 fails.
        const auto first = seen.emplace(resourceIdOf(r), r->getSolution());
        if (!first.second && first.first->second != r->getSolution()) BOOST_ASSERT(false);
      }
    }
  }
}

}  // namespace aps
