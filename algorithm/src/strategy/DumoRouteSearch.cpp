#include "algorithm/strategy/DumoRouteSearch.h"

#include <string>

#include "kernel/obj/Operation.h"
#include "kernel/obj/SpecKey.h"

namespace algorithm {

DumoRouteSearch::DumoRouteSearch() = default;
DumoRouteSearch::~DumoRouteSearch() = default;

bool DumoRouteSearch::isGH(const aps::Operation& operation) {
  static const std::string kSuffix = "#GH";
  const boost::shared_ptr<std::string>& parent = operation.getParentOperation();
  const std::string& id = operation.getType() == aps::Operation::SUB_OPERATION && parent ? *parent : operation.getId();
  return id.size() >= kSuffix.size() && id.compare(id.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
}

bool DumoRouteSearch::isDumo(const aps::Operation& operation) {
  static const aps::SpecKey kCoating = [] {
    aps::SpecKey key;
    key.name = "膜系";
    return key;
  }();
  return operation.getSpec(kCoating) != nullptr;
}

const aps::Operation* DumoRouteSearch::gh(const aps::Operation* operation) { return search(operation, gh_, true); }

bool DumoRouteSearch::nextHasDumo(const aps::Operation* operation) {
  return search(operation, dumo_, false) != nullptr;
}

void DumoRouteSearch::keep(const aps::Operation* operation) {
  boost::shared_ptr<const aps::Operation> held = operation->weak_from_this().lock();
  if (held) kept_.push_back(std::move(held));
}

// The answer of a node is the first hit among its successors in order: for
// GH, the node itself or what a successor leads to; for coating, a successor
// that is a coating operation or what a successor leads to. An entry that is
// not done is on the path: reaching it again closes a cycle, which finds
// nothing.
const aps::Operation* DumoRouteSearch::search(const aps::Operation* start, Memo& memo, bool forGH) {
  if (!start) return nullptr;
  const auto known = memo.find(start);
  if (known != memo.end()) return known->second.found;

  struct Frame {
    const aps::Operation* node;
    std::size_t next;
  };
  std::vector<Frame> path;
  // True when the node answers for itself without a walk.
  const auto enter = [&](const aps::Operation* node) {
    ++expanded_;
    keep(node);
    Entry& entry = memo[node];
    if (forGH && isGH(*node)) {
      entry.done = true;
      entry.found = node;
      return true;
    }
    path.push_back(Frame{node, 0});
    return false;
  };
  if (enter(start)) return start;

  const aps::Operation* fromChild = nullptr;
  while (!path.empty()) {
    Frame& frame = path.back();
    const aps::Operation* found = fromChild;
    fromChild = nullptr;
    bool descended = false;
    const boost::shared_ptr<std::vector<aps::Operation*>>& nexts = frame.node->getNext4Routing();
    while (!found && nexts && frame.next < nexts->size()) {
      const aps::Operation* next = (*nexts)[frame.next++];
      if (!next) continue;
      if (!forGH && isDumo(*next)) {
        found = next;
        break;
      }
      const auto seen = memo.find(next);
      if (seen != memo.end()) {
        found = seen->second.found;
        continue;
      }
      if (enter(next)) {
        found = next;
        continue;
      }
      descended = true;
      break;
    }
    if (descended) continue;
    Entry& entry = memo[path.back().node];
    entry.done = true;
    entry.found = found;
    path.pop_back();
    fromChild = found;
  }
  return memo[start].found;
}

}  // namespace algorithm
