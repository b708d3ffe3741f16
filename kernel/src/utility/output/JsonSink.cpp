/*
 * Writes a timestamp as JSON text by formatting it into a stack buffer and passing on only the
 * characters written.
 */
#include "kernel/utility/JsonSink.h"

#include <string_view>

#include "libkestrel/time/TimeFormat.h"

namespace aps {

void JsonSink::time(const boost::posix_time::ptime& t) {
  char digits[libkestrel::kTimeTextSize];
  const char* end = libkestrel::time2chars(digits, t);
  text(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

}  // namespace aps
