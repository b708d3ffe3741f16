#pragma once

#include <list>
#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "kernel/utility/Singleton.h"

namespace aps {
class Operation;
}

namespace kernel {

// Groups the operations of a run by the group key of their input record, so
// the group-line usability rule can find the operations that must share a
// line with one being placed. Operations are held by pointer and not owned:
// the data loader clears the groups before it hands over the operations it
// loaded, so no group outlives the operations of an earlier load (a second
// run in one process, a chain that loads again). Groups are filled on the
// pipeline thread after loading and read without a lock during placements;
// filling only appends.
//
// The loader also says whether any resource of the load is on a line. In a
// plant without lines every operation stands on the one empty line, so no
// group can be split across lines and the rule has nothing to judge: it
// passes at once instead of walking the group's members, which would make
// every placement cost as much as the group is large.
class OperationsGroupManager : public aps::Singleton<OperationsGroupManager> {
 public:
  OperationsGroupManager();
  virtual ~OperationsGroupManager();

  OperationsGroupManager(const OperationsGroupManager&) = delete;
  OperationsGroupManager& operator=(const OperationsGroupManager&) = delete;

  // Appends each operation that has a group key to its group, in list order;
  // empty pointers in the list are skipped. Operations filed without word on
  // their resources may stand on lines: linesInUse() is true again.
  void setOperations(const std::list<boost::shared_ptr<aps::Operation>>& operations);
  // Forgets every group; linesInUse() is true again.
  void clear();
  // Whether a resource the filed operations may stand on is on a line
  // (a non-empty "line"); true unless the loader of the operations said
  // none is, after filing them.
  bool linesInUse() const { return linesInUse_; }
  void setLinesInUse(bool inUse) { linesInUse_ = inUse; }
  // The operations of group `key` in the order they were added, or null.
  const std::vector<aps::Operation*>* findGroup(const std::string& key) const;

 private:
  std::map<std::string, std::vector<aps::Operation*>> groups;
  bool linesInUse_ = true;
};

}  // namespace kernel
