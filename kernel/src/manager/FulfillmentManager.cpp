#include "kernel/manager/FulfillmentManager.h"

#include <algorithm>
#include <functional>
#include <memory>

#include <boost/filesystem/operations.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "kernel/manager/Fulfillment.h"
#include "kernel/obj/Operation.h"
#include "objweave/JsonBind.h"

namespace kernel {

namespace {

using Graph = std::map<std::string, std::set<std::string>>;

// Numbers the groups of ids that can reach each other over the links that
// `linked` accepts (an iterative Tarjan walk, so long supply chains cannot
// exhaust the stack). Only ids of one group can lie on a common cycle.
std::map<std::string, int> componentsOf(const Graph& graph,
                                        const std::function<bool(const std::string&, const std::string&)>& linked) {
  struct Frame {
    const std::string* node;
    std::set<std::string>::const_iterator next;
    std::set<std::string>::const_iterator end;
  };
  static const std::set<std::string> noSuccessors;
  std::map<std::string, int> index;
  std::map<std::string, int> low;
  std::set<std::string> onStack;
  std::vector<const std::string*> stack;
  std::map<std::string, int> component;
  int counter = 0;
  int components = 0;

  for (const auto& root : graph) {
    if (index.count(root.first)) continue;
    std::vector<Frame> frames;
    auto enter = [&](const std::string& node) {
      index[node] = low[node] = counter++;
      stack.push_back(&node);
      onStack.insert(node);
      auto entry = graph.find(node);
      const std::set<std::string>& successors = entry == graph.end() ? noSuccessors : entry->second;
      frames.push_back(Frame{&node, successors.begin(), successors.end()});
    };
    enter(root.first);
    while (!frames.empty()) {
      Frame& frame = frames.back();
      if (frame.next != frame.end) {
        const std::string& successor = *frame.next++;
        if (!linked(*frame.node, successor)) continue;
        auto seen = index.find(successor);
        if (seen == index.end()) {
          enter(successor);
        } else if (onStack.count(successor)) {
          low[*frame.node] = std::min(low[*frame.node], seen->second);
        }
        continue;
      }
      const std::string& node = *frame.node;
      if (low[node] == index[node]) {
        const std::string* member = nullptr;
        do {
          member = stack.back();
          stack.pop_back();
          onStack.erase(*member);
          component[*member] = components;
        } while (*member != node);
        ++components;
      }
      frames.pop_back();
      if (!frames.empty()) {
        int& parentLow = low[*frames.back().node];
        parentLow = std::min(parentLow, low[node]);
      }
    }
  }
  return component;
}

}  // namespace

// State of the cycle check of one load: the group of every id, the ids on
// the current path, and the starts already walked (every cycle through one of
// them has been reported from it).
struct FulfillmentManager::Walk {
  std::map<std::string, int> component;
  std::set<std::string> onPath;
  std::set<std::string> finished;

  int componentOf(const std::string& id) const {
    auto found = component.find(id);
    return found == component.end() ? -1 : found->second;
  }
};

FulfillmentManager::FulfillmentManager() = default;
FulfillmentManager::~FulfillmentManager() = default;

void FulfillmentManager::init(const aps::ApsContext*, boost::filesystem::path file) {
  if (!boost::filesystem::exists(file)) return;

  objweave::JsonBind bind;
  bind.getDecodeBinder().setLenient(true);
  std::unique_ptr<std::vector<Fulfillment>> records(bind.decodeFile<std::vector<Fulfillment>>(file.string()));

  Graph graph;
  for (const Fulfillment& record : *records) {
    graph[record.supply.operationId].insert(record.demand.operationId);
    virtualLinks.emplace(LinkKey(record.supply.operationId, record.demand.operationId), record.isVirtual);
  }

  Walk walk;
  walk.component = componentsOf(
      graph, [this](const std::string& from, const std::string& to) { return !isVirtual(from, to); });
  for (const Fulfillment& record : *records) {
    const std::string& start = record.supply.operationId;
    if (walk.finished.count(start)) continue;
    walk.onPath = {start};
    checkCircle(start, start, graph, std::string(), walk);
    walk.finished.insert(start);
  }
}

void FulfillmentManager::checkCircle(const std::string& start, const std::string& current, const Graph& graph,
                                     const std::string& path, Walk& walk) const {
  auto entry = graph.find(current);
  if (entry == graph.end()) return;
  const int group = walk.componentOf(start);
  for (const std::string& successor : entry->second) {
    if (isVirtual(current, successor)) continue;
    if (walk.componentOf(successor) != group || walk.finished.count(successor)) continue;
    const std::string text = (path.empty() ? start : path) + "->" + successor;
    if (successor == start) {
      LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), "fulfillment has circle: " << text);
      continue;
    }
    // A cycle that does not pass the start is reported from its own first start.
    if (!walk.onPath.insert(successor).second) continue;
    checkCircle(start, successor, graph, text, walk);
    walk.onPath.erase(successor);
  }
}

bool FulfillmentManager::isVirtual(const std::string& supplyId, const std::string& demandId) const {
  auto found = virtualLinks.find(LinkKey(supplyId, demandId));
  return found != virtualLinks.end() && found->second;
}

namespace {

// The id a link question uses for `op`: the operation it was split from. A
// split part whose parent is gone still carries the parent's id.
const std::string& linkIdOf(const aps::Operation* op, boost::shared_ptr<aps::Operation>& keep) {
  keep = op->getParentOperationPtr();
  if (keep) return keep->getId();
  if (op->getParentOperation()) return *op->getParentOperation();
  return op->getId();
}

}  // namespace

bool FulfillmentManager::getIsVirtual(const aps::Operation* supply, const aps::Operation* demand) const {
  boost::shared_ptr<aps::Operation> supplyParent;
  boost::shared_ptr<aps::Operation> demandParent;
  return isVirtual(linkIdOf(supply, supplyParent), linkIdOf(demand, demandParent));
}

std::vector<const aps::Operation*> FulfillmentManager::getGroupOperations(const aps::Operation* op) const {
  std::vector<boost::shared_ptr<aps::Operation>> members;
  if (boost::shared_ptr<aps::Operation> parent = op->getParentOperationPtr()) members = parent->getGroupMembers();
  if (members.empty()) members = op->getGroupMembers();
  if (members.empty()) return {op};
  std::vector<const aps::Operation*> result;
  result.reserve(members.size());
  for (const auto& member : members) result.push_back(member.get());
  return result;
}

bool FulfillmentManager::isVirtual(const aps::Operation* supply, const aps::Operation* demand) const {
  // Without virtual links no pair can be one: the groups need not be built.
  if (virtualLinks.empty()) return false;
  const std::vector<const aps::Operation*> supplies = getGroupOperations(supply);
  const std::vector<const aps::Operation*> demands = getGroupOperations(demand);
  for (const aps::Operation* x : supplies) {
    for (const aps::Operation* y : demands) {
      if (getIsVirtual(x, y)) return true;
    }
  }
  return false;
}

}  // namespace kernel
