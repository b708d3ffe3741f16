/*
 * Captures the constructing thread's call stack as text, one frame per line; text streamed in
 * later lands behind the frames, and what() returns it all.
 */
#include "libkestrel/backtrace/BackTraceException.h"

#include <execinfo.h>

#include <cstdlib>

namespace libkestrel {

BackTraceException::BackTraceException() {
  void* frames[kMaxFrames];
  int count = backtrace(frames, kMaxFrames);
  char** lines = backtrace_symbols(frames, count);
  if (lines == nullptr) {
    return;  // out of memory: the exception still travels, without its stack
  }
  for (int i = 0; i < count; ++i) {
    text_ += lines[i];
    text_ += "\n";
  }
  // The strings live in the same block as the pointer array, so this single free releases both.
  std::free(lines);
}

BackTraceException::~BackTraceException() noexcept = default;

BackTraceException& BackTraceException::operator<<(std::string const& text) {
  text_ += text;
  return *this;
}

const char* BackTraceException::what() const noexcept { return text_.c_str(); }

}  // namespace libkestrel
