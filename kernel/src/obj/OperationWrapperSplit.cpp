// The family of split children of a run-time operation: the quantities the
// rest of the operation reads (split and left quantity, the parent). Cutting
// children off and taking them back are not built yet and say so.
#include <stdexcept>
#include <string>

#include <boost/assert.hpp>

#include "kernel/obj/OperationWrapper.h"

namespace aps {

namespace {

[[noreturn]] void notAvailable(const char* what) {
  throw std::logic_error(std::string("OperationWrapper::") + what + " is not available yet");
}

}  // namespace

double OperationWrapper::getSplittedQuantity() const {
  if (type_ == SUB_OPERATION) return 0.0;
  double split = 0.0;
  for (const boost::shared_ptr<Operation>& child : splitted_operations_) {
    BOOST_ASSERT(child);
    split += child->getQuantity();
  }
  return split;
}

double OperationWrapper::getLeftQuantity() const {
  if (type_ == SUB_OPERATION) {
    const boost::shared_ptr<Operation> parent = parent_operation_.lock();
    BOOST_ASSERT(parent);
    return parent->getLeftQuantity();
  }
  const double split = getSplittedQuantity();
  return split > quantity_ ? 0.0 : quantity_ - split;
}

boost::shared_ptr<Operation> OperationWrapper::getParentOperationPtr() const {
  if (type_ == SUB_OPERATION) return parent_operation_.lock();
  return boost::const_pointer_cast<Operation>(shared_from_this());
}

void OperationWrapper::addCancelledOperation(boost::shared_ptr<Operation> operation) {
  cancelled_operations_.push_back(std::move(operation));
}

boost::shared_ptr<Operation> OperationWrapper::split(double) { notAvailable("split"); }
boost::shared_ptr<Operation> OperationWrapper::splitWithEffective(double) { notAvailable("splitWithEffective"); }
Operation* OperationWrapper::splitSubOperation(double) { notAvailable("splitSubOperation"); }
bool OperationWrapper::updateSplit(const boost::shared_ptr<Operation>&) { notAvailable("updateSplit"); }
void OperationWrapper::addSplitOperation(const boost::shared_ptr<Operation>&, bool) {
  notAvailable("addSplitOperation");
}
void OperationWrapper::makeTheSplitEffective(bool) { notAvailable("makeTheSplitEffective"); }
void OperationWrapper::setSplittedOperations(const std::vector<boost::shared_ptr<Operation>>&, bool) {
  notAvailable("setSplittedOperations");
}
void OperationWrapper::retrieveOperation(Operation*, bool) { notAvailable("retrieveOperation"); }
void OperationWrapper::retrieve(bool) { notAvailable("retrieve"); }
void OperationWrapper::clearSplittedOperations() { notAvailable("clearSplittedOperations"); }

}  // namespace aps
