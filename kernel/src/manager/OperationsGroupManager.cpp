/*
 * Sorts operations into lists by group name, holding raw pointers, so the operations must outlive
 * the index; null operations and those without a group are left out.
 */
#include "kernel/manager/OperationsGroupManager.h"

#include "kernel/obj/Operation.h"

namespace kernel {

OperationsGroupManager::OperationsGroupManager() = default;
OperationsGroupManager::~OperationsGroupManager() = default;

void OperationsGroupManager::setOperations(const std::list<boost::shared_ptr<aps::Operation>>& operations) {
  for (const auto& op : operations) {
    if (!op) continue;
    boost::shared_ptr<std::string> key = op->getGroup();
    // Appends to what is there: setting the same operations twice without clear() lists them
    // twice.
    if (key) groups[*key].push_back(op.get());
  }
  linesInUse_ = true;
}

void OperationsGroupManager::clear() {
  groups.clear();
  linesInUse_ = true;
}

const std::vector<aps::Operation*>* OperationsGroupManager::findGroup(const std::string& key) const {
  auto found = groups.find(key);
  return found == groups.end() ? nullptr : &found->second;
}

}  // namespace kernel
