#include "kernel/obj/RoutingCycleCheck.h"

#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kernel/obj/Operation.h"

namespace aps {

namespace {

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
      if (const auto& prevs = operation->getPrev4Routing()) {
        for (Operation* prev : *prevs) {
          if (prev) addEdge(indexOf(prev), node);
        }
      }
    }
  }

  void check() const {
    enum Mark : unsigned char { unseen, onPath, done };
    std::vector<Mark> marks(nodes_.size(), unseen);
    // (node, position of the next successor to visit)
    std::vector<std::pair<std::size_t, std::size_t>> path;
    for (std::size_t root = 0; root < nodes_.size(); ++root) {
      if (marks[root] != unseen) continue;
      marks[root] = onPath;
      path.emplace_back(root, 0);
      while (!path.empty()) {
        auto& [node, position] = path.back();
        if (position == successors_[node].size()) {
          marks[node] = done;
          path.pop_back();
          continue;
        }
        const std::size_t next = successors_[node][position++];
        if (marks[next] == onPath) report(path, next);
        if (marks[next] == unseen) {
          marks[next] = onPath;
          path.emplace_back(next, 0);
        }
      }
    }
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

  [[noreturn]] void report(const std::vector<std::pair<std::size_t, std::size_t>>& path, std::size_t first) const {
    std::string others;
    bool inLoop = false;
    for (const auto& step : path) {
      if (inLoop) others += nodes_[step.first]->getCode() + ",";
      if (step.first == first) inLoop = true;
    }
    throw std::runtime_error("operatoin:" + nodes_[first]->getCode() + " fulfillments has circle:" + others);
  }

  std::unordered_map<const Operation*, std::size_t> index_;
  std::vector<Operation*> nodes_;
  std::vector<std::vector<std::size_t>> successors_;
};

}  // namespace

void checkRoutingCycles(const std::list<boost::shared_ptr<Operation>>& operations) {
  RoutingGraph(operations).check();
}

}  // namespace aps
