/*
 * Appends text to the stream's string and allows chaining.
 */
#include "libkestrel/utility/FastStringStream.h"

namespace libkestrel {

FastStringStream& operator<<(FastStringStream& stream, const std::string& text) {
  stream.str += text;
  return stream;
}

}  // namespace libkestrel
