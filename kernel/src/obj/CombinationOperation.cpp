#include "kernel/obj/CombinationOperation.h"

#include <boost/assert.hpp>

#include "kernel/utility/JsonValueBuilder.h"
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

Json::Value CombinationOperation::dumpCombination(const std::string& text, const boost::shared_ptr<aps::Operation>& op,
                                                  const boost::shared_ptr<aps::Operation>& parent) const {
  aps::JsonValueBuilder record;
  writeCombination(record, text, op, parent);
  return record.take();
}

void CombinationOperation::writeCombination(aps::JsonSink& out, const std::string&,
                                            const boost::shared_ptr<aps::Operation>& op,
                                            const boost::shared_ptr<aps::Operation>& parent) const {
  BOOST_ASSERT(op && parent);
  if (op->getType() == aps::Operation::ORIGINAL_OPERATION) {
    op->writeOwnRecord(out, true, parent.get(), RecordOverrides());
    return;
  }
  BOOST_ASSERT(getQuantity() != 0.0);
  const unsigned long index = op->getIndex();
  const double share = op->getQuantity() / getQuantity() * parent->getQuantity();
  RecordOverrides overrides;
  overrides.index = &index;
  overrides.quantity = &share;
  overrides.parentId = &parent->getId();
  op->writeOwnRecord(out, true, parent.get(), overrides);
}

}  // namespace kernel
