#include "libkestrel/backtrace/ProcessInit.h"

#include <execinfo.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace libkestrel {

namespace {

const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

void writeText(const char* text) {
  ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
  (void)ignored;
}

// Runs inside a signal handler: only async-signal-safe calls (backtrace was
// warmed up before installing, so it does not load libgcc here).
void reportFatalSignal(int sig) {
  char number[16];
  int pos = sizeof(number) - 1;
  number[pos] = '\0';
  int value = sig;
  do {
    number[--pos] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && pos > 0);
  writeText("Fatal signal ");
  writeText(number + pos);
  writeText("\nBacktrace:\n");
  void* frames[64];
  int count = backtrace(frames, 64);
  backtrace_symbols_fd(frames, count, STDERR_FILENO);
  // End the process the way the signal would have without us.
  set_sig_h(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

int set_sig_h(int sig, void (*handler)(int)) {
  struct sigaction action;
  struct sigaction old;
  std::memset(&action, 0, sizeof(action));
  std::memset(&old, 0, sizeof(old));
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  return sigaction(sig, &action, &old);
}

void init_error_handler(bool keepDefault) {
  if (!keepDefault) {
    void* warmUp[1];
    backtrace(warmUp, 1);
  }
  for (int sig : kFatalSignals) {
    set_sig_h(sig, keepDefault ? SIG_DFL : &reportFatalSignal);
  }
}

void porcessCommonInit() { init_error_handler(false); }

}  // namespace libkestrel
