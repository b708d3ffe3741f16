/*
 * Holds the text names of the enum's values, listed by position.
 */
#include "kernel/kernel/OperationAssignEnum.h"

namespace aps {

const char* OperationAssignEnum::enum_str_info[] = {"Last", "EarliestAvailable"};

}  // namespace aps
