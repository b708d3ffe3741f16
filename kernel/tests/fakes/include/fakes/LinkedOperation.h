#pragma once

#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "fakes/StubOperation.h"

namespace fakes {

// A stub operation that also answers the relation questions the managers
// ask: the operation it was split from, its group key, its group members,
// whether it is fully placed and whether it has a placement.
class LinkedOperation : public StubOperation {
 public:
  explicit LinkedOperation(std::string id) : StubOperation(std::move(id)) {}

  static boost::shared_ptr<LinkedOperation> make(const std::string& id) {
    return boost::make_shared<LinkedOperation>(id);
  }

  // A split part of `parent`.
  static boost::shared_ptr<LinkedOperation> partOf(const boost::shared_ptr<aps::Operation>& parent,
                                                   const std::string& id) {
    auto part = make(id);
    part->parent_ = parent;
    part->parentId_.reset(new std::string(parent->getId()));
    return part;
  }

  // Test controls.
  bool allAssigned = false;
  boost::shared_ptr<std::string> group;
  std::vector<boost::shared_ptr<aps::Operation>> members;
  boost::shared_ptr<aps::OperationSchedule> schedule;
  // Forgets the parent object but keeps its id, as a part whose parent is gone.
  void dropParentObject() { parent_.reset(); }

  boost::shared_ptr<std::string> getGroup() const override { return group; }
  bool isAllAssigned() const override { return allAssigned; }
  const boost::shared_ptr<aps::OperationSchedule>& getSchedule() const override { return schedule; }
  std::vector<boost::shared_ptr<aps::Operation>> getGroupMembers() const override { return members; }
  const boost::shared_ptr<std::string>& getParentOperation() const override { return parentId_; }
  boost::shared_ptr<aps::Operation> getParentOperationPtr() const override {
    if (parentId_) return parent_.lock();
    return boost::const_pointer_cast<aps::Operation>(shared_from_this());
  }
  Type getType() const override { return parentId_ ? SUB_OPERATION : ORIGINAL_OPERATION; }

 private:
  boost::weak_ptr<aps::Operation> parent_;
  boost::shared_ptr<std::string> parentId_;
};

}  // namespace fakes
