#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "algorithm/greedy/OperationWithCode.h"
#include "kernel/obj/ObjectPool.h"

namespace aps {
class ApsContext;
class Operation;
class Resource;
class Solution;
class WorkOrder;
}  // namespace aps

namespace algorithm {

// One individual of the greedy solver: a gene per sub-operation (position k
// stands for the same sub-operation in every individual of a run), the
// individual's own copies of the work orders its operations belong to, and
// its own plan per resource. Decoding places the individual's copies on its
// own plans only, so individuals are decoded on several threads at once
// while the context stays untouched.
//
// A plan starts from its resource's fixed timeline without the schedules of
// the operations being re-planned, and with the individual's own copies of
// the frozen operations in place of the originals: frozen work stays where
// it is in every candidate, while the switch pieces a placement gives its
// neighbours change only the individual's copies, never the context's.
class OperationWithCodeWrapper {
 public:
  typedef std::unique_ptr<OperationWithCodeWrapper, aps::TBQ_Delete_POD<OperationWithCodeWrapper>> Ptr;

  // What a run re-plans and what stays.
  struct FixedWork {
    std::set<const aps::Operation*> replanned;
    std::vector<aps::Operation*> frozen;
  };

  // A fresh plan per resource without the fixed schedules of the re-planned
  // operations (`fixed` may be null).
  OperationWithCodeWrapper(const std::vector<boost::shared_ptr<aps::Resource>>& resources, const FixedWork* fixed);

  // An individual on `genes` (each cloned first when `cloneGenes`): every
  // gene's operation is replaced by a copy placed on the new plans, with
  // copies of its plan unit and work order, and routing links between the
  // copies point to the copies. A cloned gene is made with its copy and
  // never holds the source's operation, so workers cloning one parent at
  // once do not change its operations' counts. Cost: one copy per operation
  // plus O(n log n + l log n) for the maps by id and the l routing links.
  static Ptr clone(const OperationWithCode::List& genes, const aps::ApsContext& context, bool cloneGenes,
                   const FixedWork* fixed);

  // Points every routing link that names an operation of `byId` at that one.
  static void relink(const boost::shared_ptr<std::vector<aps::Operation*>>& links,
                     const std::map<std::string, boost::shared_ptr<aps::Operation>>& byId);

  // Puts a copy of a frozen operation, with a copy of its placement, on
  // this individual's plans in place of the original: on the plan of every
  // resource the original (or its process piece) is assigned to or whose
  // fixed timeline lists it, its process piece assigned as the original's
  // is, so that the decode finds it placed wherever it asks (a successor's
  // bound on its predecessors, readiness, the units a plan places).
  void holdCopyOf(aps::Operation& frozen);

  OperationWithCode::List codes;
  std::vector<boost::shared_ptr<aps::WorkOrder>> workOrders;
  std::map<std::string, boost::shared_ptr<aps::Solution>> solutions;
  // The copies of the frozen operations, by id.
  std::map<std::string, boost::shared_ptr<aps::Operation>> fixedCopies;
};

}  // namespace algorithm
