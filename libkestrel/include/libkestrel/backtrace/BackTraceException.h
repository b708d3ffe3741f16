#pragma once

#include <exception>
#include <string>

namespace libkestrel {

// A failure that must carry a record of where it happened. The call stack is
// captured when the exception is built, so the text shows the thrower even
// after the exception has travelled up to `main`. It is thrown like any other
// exception rather than ending the process, so callers keep the choice of
// handling it; `what()` returns the stack lines followed by whatever was
// appended with `operator<<`.
class BackTraceException : public std::exception {
 public:
  // Most frames the stack text holds.
  static constexpr int kMaxFrames = 30;

  BackTraceException();
  ~BackTraceException() noexcept override;

  // Appends a text after the stack lines (chainable).
  BackTraceException& operator<<(std::string const& text);

  const char* what() const noexcept override;

 private:
  std::string text_;
};

}  // namespace libkestrel
