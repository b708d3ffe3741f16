#pragma once

#include <string>
#include <utility>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/obj/OperationImpl.h"
#include "kernel/obj/OperationWrapper.h"

namespace fakes {

// A run-time operation whose record and family of split children a test
// builds by hand, so that what reads the family (routing by share, readiness,
// counters) can be tested without the splitting code.
class HandSplitOperation : public aps::OperationWrapper {
 public:
  explicit HandSplitOperation(const std::string& id) : OperationWrapper(id) {}

  // An original operation of that quantity with a record of its own id.
  static boost::shared_ptr<HandSplitOperation> make(const std::string& id, double quantity = 0) {
    auto operation = boost::make_shared<HandSplitOperation>(id);
    operation->quantity_ = quantity;
    operation->impl_ = boost::make_shared<aps::OperationImpl>(id);
    return operation;
  }

  void setRecord(boost::shared_ptr<aps::OperationImpl> record) { impl_ = std::move(record); }

  // A sub-operation of this one that this one does not list (a tentative
  // piece): it shares the record and knows its parent.
  boost::shared_ptr<HandSplitOperation> tentativeChild(const std::string& id, double quantity) {
    auto child = make(id, quantity);
    child->impl_ = impl_;
    child->type_ = SUB_OPERATION;
    child->is_original_ = false;
    child->parent_operation_ = shared_from_this();
    child->parent_id_ = boost::make_shared<std::string>(id_);
    child->index_ = splitted_operations_.size();
    return child;
  }

  // A sub-operation this one lists as effective.
  boost::shared_ptr<HandSplitOperation> addChild(const std::string& id, double quantity) {
    auto child = tentativeChild(id, quantity);
    splitted_operations_.push_back(child);
    return child;
  }
};

}  // namespace fakes
