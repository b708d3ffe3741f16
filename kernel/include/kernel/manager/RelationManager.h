#pragma once

#include <map>
#include <vector>

#include "kernel/utility/Singleton.h"

namespace aps {
class Operation;
}

namespace kernel {

// Relations between operations beyond the routing links they carry: extra
// predecessors, and groups of operations planned together. Operation
// selection asks isPrevAssigned before taking an operation from the backlog,
// so an operation waits until every extra predecessor of it, or of any member
// of its group, is placed. Operations are held by identity and not owned. The
// maps are filled on the pipeline thread before placements and read without a
// lock during them.
class RelationManager : public aps::Singleton<RelationManager> {
 public:
  using OperationList = std::vector<const aps::Operation*>;

  RelationManager();
  virtual ~RelationManager();

  RelationManager(const RelationManager&) = delete;
  RelationManager& operator=(const RelationManager&) = delete;

  // Replaces every predecessor relation.
  void setRelation(std::map<const aps::Operation*, OperationList> relations);
  // Replaces the predecessors of one operation.
  void setPrev(const aps::Operation* op, const OperationList& prevs);
  // Each member lists every member (itself included) after what it listed
  // before, so an operation in two groups lists both.
  void addGroup(const std::vector<aps::Operation*>& group);

  // The predecessor lists that concern `op`: those of its group's members, or
  // its own. They point into the manager and stay valid until that entry
  // changes.
  std::vector<const OperationList*> findPrev(const aps::Operation* op) const;
  // True when every predecessor that concerns `op` is fully assigned.
  bool isPrevAssigned(const aps::Operation* op) const;

 private:
  std::map<const aps::Operation*, OperationList> prevRelations;
  std::map<const aps::Operation*, OperationList> groupMembers;
};

}  // namespace kernel
