/*
 * Forwards both initialisation and assignment to a wrapped strategy, adding no decision of its
 * own.
 */
#include "algorithm/strategy/DefaultAssignStrategy.h"

#include <boost/assert.hpp>

namespace algorithm {

DefaultAssignStrategy::DefaultAssignStrategy(const boost::shared_ptr<aps::OperationAssignStrategy>& wrapped)
    : wrapped_(wrapped) {
  // Both forwarding methods dereference the pointer unchecked, so it must not be null.
  BOOST_ASSERT(wrapped_);
}

void DefaultAssignStrategy::init(boost::shared_ptr<aps::DirectionEnum::Type> direction) {
  wrapped_->init(std::move(direction));
}

bool DefaultAssignStrategy::assign(aps::OperationAssignParameter& parameter) const {
  return wrapped_->assign(parameter);
}

}  // namespace algorithm
