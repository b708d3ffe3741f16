#pragma once

#include <string>

// Keys of the extra JSON that one customer's changeovers and cleaning pieces
// carry into the result. They are plain header constants, so every source
// that uses them has its own copy and no load order between libraries can
// leave one empty while another static initialiser reads it.
namespace Quexal {

const std::string KEY_PRIORITY = "priority";
const std::string KEY_CHANGE_TYPE = "changeTypes";
const std::string KEY_CHANGE_CATEGORY = "changeCategorys";

namespace CIP {
const std::string KEY_DUR_FOR_CIP = "durForCIP";
const std::string KEY_CIP = "cipInfo";
const std::string KEY_FOR_TYPE = "type";
const std::string KEY_FOR_TYPE_COUNTER = "counter";
}  // namespace CIP

}  // namespace Quexal
