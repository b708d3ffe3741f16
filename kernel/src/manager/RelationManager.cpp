/*
 * Answers which operations come before a given one and whether they are all assigned.
 * setRelation() and setPrev() fill the predecessor lists, addGroup() ties operations together, and
 * isPrevAssigned() walks what findPrev() gathers from both.
 */
#include "kernel/manager/RelationManager.h"

#include <utility>

#include "kernel/obj/Operation.h"

namespace kernel {

RelationManager::RelationManager() = default;
RelationManager::~RelationManager() = default;

void RelationManager::setRelation(std::map<const aps::Operation*, OperationList> relations) {
  prevRelations = std::move(relations);
}

void RelationManager::setPrev(const aps::Operation* op, const OperationList& prevs) { prevRelations[op] = prevs; }

void RelationManager::addGroup(const std::vector<aps::Operation*>& group) {
  for (const aps::Operation* member : group) {
    OperationList& listed = groupMembers[member];
    // Each member lists the whole group, itself included.
    listed.insert(listed.end(), group.begin(), group.end());
  }
}

std::vector<const RelationManager::OperationList*> RelationManager::findPrev(const aps::Operation* op) const {
  std::vector<const OperationList*> lists;
  auto group = groupMembers.find(op);
  if (group != groupMembers.end()) {
    // Group members share predecessors: if A and B are grouped and only A has a list, asking for B
    // yields A's.
    for (const aps::Operation* member : group->second) {
      auto prevs = prevRelations.find(member);
      // Points into prevRelations, so a later setRelation() ends its validity.
      if (prevs != prevRelations.end()) lists.push_back(&prevs->second);
    }
    return lists;
  }
  auto prevs = prevRelations.find(op);
  if (prevs != prevRelations.end()) lists.push_back(&prevs->second);
  return lists;
}

bool RelationManager::isPrevAssigned(const aps::Operation* op) const {
  for (const OperationList* prevs : findPrev(op)) {
    for (const aps::Operation* prev : *prevs) {
      if (!prev->isAllAssigned()) return false;
    }
  }
  // Having no predecessors also counts as assigned.
  return true;
}

}  // namespace kernel
