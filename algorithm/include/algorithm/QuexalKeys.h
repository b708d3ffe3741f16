#pragma once

#include <string>

// Keys of the extra JSON that one customer's changeovers and cleaning pieces
// carry into the result. They are plain header constants, so every source
// that uses them has its own copy and no load order between libraries can
// leave one empty while another static initialiser reads it. The wildcards
// of the switching rules live with the switching-time calculators
// (kernel/calculator/ISwitchingTimeCalculator.h).
namespace Quexal {

const std::string KEY_PRIORITY = "priority";
const std::string KEY_CHANGE_TYPE = "changeTypes";
const std::string KEY_CHANGE_CATEGORY = "changeCategorys";

namespace CIP_KEY {
const std::string DUR_FOR_CIP = "durForCIP";
const std::string CIP = "cipInfo";
const std::string FOR_TYPE = "type";
const std::string FOR_TYPE_COUNTER = "counter";
}  // namespace CIP_KEY

}  // namespace Quexal
