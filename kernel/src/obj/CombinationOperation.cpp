#include "kernel/obj/CombinationOperation.h"

#include <boost/assert.hpp>

#include "objweave/objweave.h"

namespace kernel {

CombinationOperation::CombinationOperation() = default;

CombinationOperation::~CombinationOperation() = default;

void CombinationOperation::setBind(objweave::Binder* binder, bool mode) {
  binder->bind("operations", operationIds, nullptr);
  aps::OperationWrapper::setBind(binder, mode);
}

void CombinationOperation::setOperations(const std::vector<aps::Operation*>& operations) {
  operations_ = operations;
}

std::vector<boost::shared_ptr<aps::Operation>> CombinationOperation::getGroupMembers() const {
  std::vector<boost::shared_ptr<aps::Operation>> members;
  for (aps::Operation* op : operations_) {
    if (!op) continue;
    if (boost::shared_ptr<aps::Operation> owned = op->weak_from_this().lock()) members.push_back(owned);
  }
  return members;
}

Json::Value CombinationOperation::dumpCombination(const std::string&, const boost::shared_ptr<aps::Operation>& op,
                                                  const boost::shared_ptr<aps::Operation>& parent) const {
  BOOST_ASSERT(op && parent);
  Json::Value record = op->dump(true, parent.get())[0];
  if (op->getType() == aps::Operation::ORIGINAL_OPERATION) return record;
  BOOST_ASSERT(getQuantity() != 0.0);
  record["index"] = Json::Value::UInt64(op->getIndex());
  record["quantity"] = op->getQuantity() / getQuantity() * parent->getQuantity();
  record["parentId"] = parent->getId();
  return record;
}

}  // namespace kernel
