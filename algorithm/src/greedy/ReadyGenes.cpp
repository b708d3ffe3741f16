/*
 * Hands out genes one by one so that each comes only after the operations it is linked to have
 * been placed. The constructor counts every gene's unplaced links and notes which genes wait on
 * which; next() then settles the gene given last before choosing another. The caller must
 * therefore place a gene, or give up on it, before calling next() again.
 */
#include "algorithm/greedy/ReadyGenes.h"

#include <unordered_map>

#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Schedule.h"

namespace algorithm {

bool ReadyGenes::placed(const aps::Operation* operation) {
  const aps::OperationSchedule* schedule = operation->getSchedule().get();
  return schedule &&
         (!schedule->getAssignedResources().empty() || !schedule->aps::Schedule::getAssignedResources().empty());
}

ReadyGenes::ReadyGenes(const OperationWithCode::List& sorted, aps::DirectionEnum::Type direction)
    : genes_(sorted), unplacedLinks_(sorted.size(), 0), waiting_(sorted.size()) {
  std::unordered_map<const aps::Operation*, std::size_t> positionOf;
  positionOf.reserve(sorted.size());
  for (std::size_t k = 0; k < sorted.size(); ++k) positionOf.emplace(sorted[k]->operation.get(), k);
  for (std::size_t k = 0; k < sorted.size(); ++k) {
    const aps::Operation* operation = sorted[k]->operation.get();
    const auto& links =
        direction == aps::DirectionEnum::Positive ? operation->getPrev4Routing() : operation->getNext4Routing();
    if (links) {
      for (const aps::Operation* linked : *links) {
        if (!linked || placed(linked)) continue;
        // A link outside the list is counted too, but nothing here counts it down, so its gene is
        // never handed out.
        ++unplacedLinks_[k];
        const auto found = positionOf.find(linked);
        if (found != positionOf.end()) waiting_[found->second].push_back(k);
      }
    }
    if (unplacedLinks_[k] == 0) ready_.push(k);
  }
}

OperationWithCode::Ptr ReadyGenes::next() {
  if (handedOut_ != kNone) {
    // A gene that was not placed releases nobody, so the genes waiting on it stay back.
    if (placed(genes_[handedOut_]->operation.get())) {
      for (const std::size_t linked : waiting_[handedOut_]) {
        if (--unplacedLinks_[linked] == 0) ready_.push(linked);
      }
    }
    handedOut_ = kNone;
  }
  // An empty result means that nothing is ready, though blocked genes may remain.
  if (ready_.empty()) return OperationWithCode::Ptr();
  handedOut_ = ready_.top();
  ready_.pop();
  return genes_[handedOut_];
}

}  // namespace algorithm
