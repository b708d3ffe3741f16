#pragma once

#include <string>

#include "kernel/kernel/ApsContext.h"

namespace algorithm {

// The spec names whose values follow the fixed columns of the customer text
// outputs, in column order: of the operation, of the resource of its main
// candidate, of its order. Customers match columns by these exact names, so
// they are fixed rather than configured; they are the kernel's lists, so
// that these outputs and the result table of the debug dumps never disagree.
using aps::operation_keys;
using aps::order_keys;
using aps::resource_keys;
// Field separator of the text outputs.
extern const std::string split;

}  // namespace algorithm
