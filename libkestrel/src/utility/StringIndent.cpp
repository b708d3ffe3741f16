/*
 * Streams a StringIndent by writing its indent member.
 */
#include "libkestrel/utility/StringIndent.h"

#include <ostream>

namespace libkestrel {

std::ostream& operator<<(std::ostream& os, const StringIndent& indent) { return os << indent.indent; }

}  // namespace libkestrel
