/*
 * Finds a loop in the routing links of a list of operations and returns the operations on it, or
 * throws an error naming them. The links are first read into a graph of numbered nodes, which an
 * iterative depth-first walk then searches. The graph keeps bare pointers, so the operations must
 * outlive the call.
 */
#include "kernel/obj/RoutingCycleCheck.h"

#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kernel/obj/Operation.h"

namespace aps {

namespace {

// The node number ties the members together: nodes_[n] is the operation, successors_[n] its
// outgoing edges, and index_ leads from the operation back to n.
class RoutingGraph {
 public:
  explicit RoutingGraph(const std::list<boost::shared_ptr<Operation>>& operations) {
    // Links outside the list add nodes too, but seldom.
    index_.reserve(operations.size());
    nodes_.reserve(operations.size());
    successors_.reserve(operations.size());
    for (const boost::shared_ptr<Operation>& operation : operations) {
      if (operation) indexOf(operation.get());
    }
    // Nodes may be added while links are read; iterate by position.
    for (std::size_t node = 0; node < nodes_.size(); ++node) {
      Operation* operation = nodes_[node];
      if (const auto& nexts = operation->getNext4Routing()) {
        for (Operation* next : *nexts) {
          if (next) addEdge(node, indexOf(next));
        }
      }
      // A link recorded only on the predecessor side counts too. One recorded on both sides gives
      // the same edge twice, which is harmless because a done node is skipped.
      if (const auto& prevs = operation->getPrev4Routing()) {
        for (Operation* prev : *prevs) {
          if (prev) addEdge(indexOf(prev), node);
        }
      }
    }
  }

  // The first loop found from the nodes in list order: its operations in
  // routing order, from the one the walk met twice; empty when there is none.
  std::vector<Operation*> findLoop() const {
    // Meeting an onPath node again closes a loop. A done node has had all its successors walked
    // without finding one, so it is not entered again.
    enum Mark : unsigned char { unseen, onPath, done };
    std::vector<Mark> marks(nodes_.size(), unseen);
    // (node, position of the next successor to visit)
    std::vector<std::pair<std::size_t, std::size_t>> path;
    for (std::size_t root = 0; root < nodes_.size(); ++root) {
      if (marks[root] != unseen) continue;
      marks[root] = onPath;
      path.emplace_back(root, 0);
      while (!path.empty()) {
        // Both names refer into path and go stale at the emplace_back below, so position is
        // advanced before it.
        auto& [node, position] = path.back();
        if (position == successors_[node].size()) {
          marks[node] = done;
          path.pop_back();
          continue;
        }
        const std::size_t next = successors_[node][position++];
        if (marks[next] == onPath) return loopOf(path, next);
        if (marks[next] == unseen) {
          marks[next] = onPath;
          path.emplace_back(next, 0);
        }
      }
    }
    return {};
  }

 private:
  std::size_t indexOf(Operation* operation) {
    auto inserted = index_.emplace(operation, nodes_.size());
    if (inserted.second) {
      nodes_.push_back(operation);
      successors_.emplace_back();
    }
    return inserted.first->second;
  }

  void addEdge(std::size_t from, std::size_t to) { successors_[from].push_back(to); }

  // Path nodes before `first` only lead to the loop and are dropped: with path A, B, C and C
  // linking back to B, the result is B, C.
  std::vector<Operation*> loopOf(const std::vector<std::pair<std::size_t, std::size_t>>& path,
                                 std::size_t first) const {
    std::vector<Operation*> loop;
    for (const auto& step : path) {
      if (step.first == first || !loop.empty()) loop.push_back(nodes_[step.first]);
    }
    return loop;
  }

  std::unordered_map<const Operation*, std::size_t> index_;
  std::vector<Operation*> nodes_;
  std::vector<std::vector<std::size_t>> successors_;
};

}  // namespace

std::vector<Operation*> findRoutingCycle(const std::list<boost::shared_ptr<Operation>>& operations) {
  return RoutingGraph(operations).findLoop();
}

void checkRoutingCycles(const std::list<boost::shared_ptr<Operation>>& operations) {
  const std::vector<Operation*> loop = findRoutingCycle(operations);
  if (loop.empty()) return;
  std::string others;
  for (std::size_t i = 1; i < loop.size(); ++i) others += loop[i]->getCode() + ",";
  throw std::runtime_error("operatoin:" + loop.front()->getCode() + " fulfillments has circle:" + others);
}

}  // namespace aps
