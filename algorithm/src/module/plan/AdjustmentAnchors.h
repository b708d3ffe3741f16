#pragma once

#include <cstddef>
#include <list>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "module/plan/InUseOnThread.h"

namespace aps {
class ApsContext;
class Operation;
}

namespace algorithm {

struct Adjustment4Operation;

// What the adjustment module checks and reads of a move before it changes
// anything.
namespace adjustment_anchors {

typedef std::map<std::string, aps::Operation*> IdIndex;

// Every operation by id, the first of equal ids.
IdIndex indexOf(const std::list<aps::Operation*>& operations);
// The entries of indexOf(context.getAllOperations()) for the given ids
// only (the ids it lacks stay out), found in one walk over the context's
// operations and their parts that stops once every id is found: O(n)
// string comparisons at most, no copy of the plant's list. A move asks
// for its one or two anchors. While a PlantIndex of the same context is
// in use on the calling thread (IndexInUse), the entries come from it: O(k)
// for k ids.
IdIndex indexOf(const aps::ApsContext& context, const std::set<std::string>& ids);

// Every operation of a plant and every part of one by id, the first of equal
// ids in the order indexOf walks them (each operation, then its parts): the
// entries indexOf finds, made in one walk, O(n) for n operations and parts,
// and found in O(1) each. It answers for the plant as it was made: it holds
// while no operation is added, split or given back, as through the local
// search's trials, which re-plan and roll back parts already cut.
class PlantIndex {
 public:
  explicit PlantIndex(const aps::ApsContext& context);

  const aps::ApsContext& context() const { return context_; }
  // Null when the plant holds no such id.
  aps::Operation* find(const std::string& id) const;
  // The context still lists as many operations as when the index was made.
  bool fits(const aps::ApsContext& context) const;

 private:
  const aps::ApsContext& context_;
  std::size_t operations_;
  std::unordered_map<std::string, aps::Operation*> byId_;
};

// While it stands, indexOf on the index's context, on this thread, answers
// from the index.
using IndexInUse = InUseOnThread<PlantIndex>;

// An anchor must name a placed operation: the move's positions are read off
// its schedule. Throws objweave::ParseErrorException with the key path
// "from|to.prevOperationId" otherwise.
void check(const Adjustment4Operation& move, const IdIndex& index);

// The locked operations the move names: they move, all other locked work
// stays put.
std::set<aps::Operation*> lockedNamed(const Adjustment4Operation& move);

}  // namespace adjustment_anchors
}  // namespace algorithm
