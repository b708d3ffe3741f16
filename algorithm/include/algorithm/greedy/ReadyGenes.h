#pragma once

#include <cstddef>
#include <functional>
#include <queue>
#include <vector>

#include "algorithm/greedy/OperationWithCode.h"
#include "kernel/kernel/DirectionEnum.h"

namespace aps {
class Operation;
}

namespace algorithm {

// The decoding order of one individual: hands out, one at a time, the first
// gene of a rank-sorted list whose routing predecessors ("Positive") or
// successors ("Reverse") are all placed, which is what a walk of the list
// from its head (`GreedySolver::selectAndPop`) answers, without the walk.
//
// Each gene keeps a count of its linked operations not yet placed; a gene
// whose count is 0 waits in a heap keyed by its list position, and placing a
// gene's operation lowers the counts of the genes linked to it. This rests
// on what a decode does: only the gene last handed out can change from
// unplaced to placed (its placement is read when the next gene is asked
// for), and nothing placed becomes unplaced. A linked operation outside the
// list that is unplaced at the start keeps its gene waiting for good, as the
// walk does.
//
// Cost: building is O(n + l) with l the links of the n genes (one hash map
// from operation to position); each `next` is O(log n) plus the genes linked
// to the one placed before it, so a whole decode orders in O((n + l) log n)
// where the walk took up to O(n^2 + n l). Measured by BM_GreedySolver in
// benchmarks/GreedySolverBenchmark.cpp.
class ReadyGenes {
 public:
  // `sorted`: the genes in decoding order (ascending rank), each with its
  // own operation.
  ReadyGenes(const OperationWithCode::List& sorted, aps::DirectionEnum::Type direction);

  // The first gene, in list order, that is ready now; empty when none is.
  OperationWithCode::Ptr next();

  // An operation counts as placed when it has an operation schedule with an
  // assigned resource on the placement or on one of its pieces.
  static bool placed(const aps::Operation* operation);

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  const OperationWithCode::List& genes_;
  std::vector<std::size_t> unplacedLinks_;
  // For each position, the positions of the genes linked to it (once per link).
  std::vector<std::vector<std::size_t>> waiting_;
  std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<std::size_t>> ready_;
  std::size_t handedOut_ = kNone;
};

}  // namespace algorithm
