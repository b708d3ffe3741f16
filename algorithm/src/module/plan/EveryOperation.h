#pragma once

#include <boost/shared_ptr.hpp>

#include "kernel/kernel/ApsContext.h"
#include "kernel/obj/Operation.h"

namespace algorithm {

// Hands `visit` what ApsContext::getAllOperations lists (each operation,
// then its split parts), in that order, without building the list: on a
// large plant a list built only to look at every operation once costs a
// node per operation, made and freed. `visit` must neither add nor remove
// operations or split parts.
template <class Visit>
void forEveryOperation(const aps::ApsContext& context, Visit&& visit) {
  for (const boost::shared_ptr<aps::Operation>& operation : context.operations) {
    visit(operation.get());
    for (const boost::shared_ptr<aps::Operation>& part : operation->getSplittedOperations()) visit(part.get());
  }
}

}  // namespace algorithm
