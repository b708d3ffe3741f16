/*
 * Defines the defaulted destructor of CombinedOperation out of line, in this translation unit.
 */
#include "algorithm/obj/CombinedOperation.h"

namespace algorithm {

CombinedOperation::~CombinedOperation() = default;

}  // namespace algorithm
