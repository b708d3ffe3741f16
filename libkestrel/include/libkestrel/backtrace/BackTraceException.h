#pragma once

// Error policy of the whole project, one rule per kind of fault:
// - Bad input or configuration (malformed JSON, a missing file, an unknown
//   class name, an identifier that points nowhere): while binding, the
//   binding error (objweave::ParseErrorException) with its key path, the file
//   first; elsewhere a std::runtime_error naming the file. The data loader's
//   messages take the form of its backlog message,
//   "filename:<path> <where> <what>", where <where> is the record's place in
//   the file ("[3].workOrderId of operation [OP1]", "resource [R1]"); other
//   messages the project words itself take the form "<path>: <what>". A code
//   path that logs also logs it at ERROR. Input never crashes the process.
// - A caller's mistake (a null register, a zero where a count is required):
//   std::invalid_argument; std::out_of_range for a position outside a list.
// - A fault of the program that a plug-in or a module run out of order can
//   cause, where an abort would lose the run's status and ERROR line (a copy
//   asked of a step that cannot be copied, an optimiser without a scorer of
//   its own, a trial on an operation without checkpoint, a placement counted
//   before it is linked to its operation), and the debug builds' checks of a
//   caller's contract (the result writer's member order): std::logic_error
//   naming the object and what is wrong. It ends the run as a failed run
//   (status -1), like any other error that reaches `main`.
// - A broken invariant, which neither input nor a plug-in can cause:
//   BOOST_ASSERT. The process-wide handler reports the expression and the
//   stack and aborts, so nothing after a failed assertion runs and no code
//   is written for that case.
// Texts the system's users already know (log lines, messages that tools or
// people match) keep their exact words even where they predate these forms;
// messages the project words itself follow them. BackTraceException is for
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
