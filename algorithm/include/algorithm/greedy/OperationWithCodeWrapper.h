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
// the operations being re-planned: frozen work stays where it is in every
// candidate, and no sub-operation is found placed twice.
class OperationWithCodeWrapper {
 public:
  typedef std::unique_ptr<OperationWithCodeWrapper, aps::TBQ_Delete_POD<OperationWithCodeWrapper>> Ptr;

  // A fresh plan per resource; `replanned` (may be null) are the operations
  // whose fixed schedules the plans leave out.
  OperationWithCodeWrapper(const std::vector<boost::shared_ptr<aps::Resource>>& resources,
                           const std::set<const aps::Operation*>* replanned);

  // An individual on `genes` (each cloned first when `cloneGenes`): every
  // gene's operation is replaced by a copy placed on the new plans, with
  // copies of its plan unit and work order, and routing links between the
  // copies point to the copies.
  static Ptr clone(const OperationWithCode::List& genes, const aps::ApsContext& context, bool cloneGenes,
                   const std::set<const aps::Operation*>* replanned);

  OperationWithCode::List codes;
  std::vector<boost::shared_ptr<aps::WorkOrder>> workOrders;
  std::map<std::string, boost::shared_ptr<aps::Solution>> solutions;
};

}  // namespace algorithm
