#pragma once

#include <boost/shared_ptr.hpp>

#include "kernel/kernel/ApsContext.h"
#include "kernel/obj/Operation.h"

namespace algorithm {

// Hands `visit` what ApsContext::getAllOperations lists (each operation,
// then its split parts), in that order, without building the list: on a
// large plant the loader's steps each built and freed a list node per
// operation just to look at every one once. `visit` must neither add nor
// remove operations or split parts.
template <class Visit>
void forEveryOperation(const aps::ApsContext& context, Visit&& visit) {
  for (const boost::shared_ptr<aps::Operation>& operation : context.operations) {
    visit(operation.get());
    for (const boost::shared_ptr<aps::Operation>& part : operation->getSplittedOperations()) visit(part.get());
  }
}

}  // namespace algorithm
