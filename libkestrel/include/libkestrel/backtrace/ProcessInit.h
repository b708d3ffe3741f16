#pragma once

namespace libkestrel {

// Installs `handler` for signal `sig` (empty mask, no flags). Returns the
// result of sigaction: 0 on success, -1 with errno set on failure.
int set_sig_h(int sig, void (*handler)(int));

// Crash reporting of a process. With `keepDefault` false, the fatal signals of
// a programming error (SIGSEGV, SIGBUS, SIGFPE, SIGILL) write "Fatal signal N"
// and the call stack to standard error, then end the process with the same
// signal as before; with `keepDefault` true their default actions are restored.
void init_error_handler(bool keepDefault);

// The set-up every process of the system runs first: crash reporting on.
void porcessCommonInit();

}  // namespace libkestrel
