#pragma once

// Error policy of the whole project, one rule per kind of fault:
// - Bad input or configuration (malformed JSON, a missing file, an unknown
//   class name, an identifier that points nowhere): while binding, the
//   binding error (objweave::ParseErrorException) with its key path, the file
//   first; elsewhere a std::runtime_error naming the file, in the one form
//   "<path>: <what>". A code path that logs also logs it at ERROR. Input
//   never crashes the process.
// - A caller's mistake (a null register, a zero where a count is required):
//   std::invalid_argument.
// - A broken invariant, which no input can cause: BOOST_ASSERT. The process-
//   wide handler reports the expression and the stack and aborts, so nothing
//   after a failed assertion runs and no code is written for that case.
// Texts the system's users already know (log lines, messages that tools or
// people match) keep their exact words even where they predate this form;
// messages the project words itself follow it. BackTraceException is for
// failures that need the thrower's stack in the text.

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
