/*
 * Holds the enumeration's texts, whose order must follow its enumerators.
 */
#include "kernel/obj/TheWayToGetTimeBlockEnum.h"

namespace aps {

const char* TheWayToGetTimeBlockEnum::enum_str_info[] = {"anywhere", "shiftBeginTime"};

}  // namespace aps
