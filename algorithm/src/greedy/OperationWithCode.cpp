/*
 * Builds and copies genes, each pairing an operation with its priority and a resource comparator.
 * A gene made by default gets a comparator of its own, while the three-argument constructor keeps
 * only the priority of the ranked gene and takes the other two from the caller.
 */
#include "algorithm/greedy/OperationWithCode.h"

#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/Operation.h"
#include "kernel/strategy/ResourceCompareStrategy.h"

namespace algorithm {

OperationWithCode::OperationWithCode() : resourceStrategy(aps::TBQ_SharedNew<ResourceComparator>()) {}

OperationWithCode::OperationWithCode(const OperationWithCode& ranked, boost::shared_ptr<aps::Operation> copy,
                                     boost::shared_ptr<ResourceComparator> comparator)
    : operation(std::move(copy)), priority(ranked.priority), resourceStrategy(std::move(comparator)) {}

OperationWithCode::Ptr OperationWithCode::clone() const {
  const Ptr copy = aps::TBQ_SharedNew<OperationWithCode>(*this);
  return copy;
}

// The copies keep the order of genes, and every entry must be non-null because each is
// dereferenced.
OperationWithCode::List OperationWithCode::cloneAll(const List& genes) {
  List copies;
  copies.reserve(genes.size());
  for (const Ptr& gene : genes) copies.push_back(gene->clone());
  return copies;
}

}  // namespace algorithm
