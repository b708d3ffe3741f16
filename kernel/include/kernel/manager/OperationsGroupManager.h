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
class OperationsGroupManager : public aps::Singleton<OperationsGroupManager> {
 public:
  OperationsGroupManager();
  virtual ~OperationsGroupManager();

  OperationsGroupManager(const OperationsGroupManager&) = delete;
  OperationsGroupManager& operator=(const OperationsGroupManager&) = delete;

  // Appends each operation that has a group key to its group, in list order;
  // empty pointers in the list are skipped.
  void setOperations(const std::list<boost::shared_ptr<aps::Operation>>& operations);
  // Forgets every group.
  void clear();
  // The operations of group `key` in the order they were added, or null.
  const std::vector<aps::Operation*>* findGroup(const std::string& key) const;

 private:
  std::map<std::string, std::vector<aps::Operation*>> groups;
};

}  // namespace kernel
