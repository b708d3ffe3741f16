/*
 * Holds the printable names of the two resource types.
 */
#include "kernel/obj/ResourceTypeEnum.h"

namespace aps {

const char* ResourceTypeEnum::enum_str_info[] = {"mainResource", "toolResource"};

}  // namespace aps
