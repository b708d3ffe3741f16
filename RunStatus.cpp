/*
 * Ties the run's status file to how the process ends. A hook ahead of main writes 0 and blocks the
 * ending signals; a detached thread then waits for one of them while the main flow works and
 * settles the status. Both take the same mutex, so whichever gets it first decides the final
 * status. Without the watching thread a blocked SIGTERM or SIGINT would stay pending and not end
 * the run.
 */
#include "RunStatus.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "libkestrel/utility/ReplacingFileBuf.h"

namespace {

const char kStatusFile[] = "./status.txt";

// Set before any constructor runs; plain values, so no initialiser can
// overwrite them later.
int earlyError = 0;
std::atomic<bool> loggingIsReady{false};

// Held by whoever writes the final status; the signal thread keeps it until
// the process ends.
std::mutex& finalStatus() {
  static std::mutex mutex;
  return mutex;
}
// Touched only with the mutex above held, so a plain bool is enough.
bool statusSettled = false;

int writeStatus(int status) {
  char text[32];
  // The longest int, -2147483648, gives 22 characters and a terminator, so the text fits and size
  // is its real length.
  const int size = std::snprintf(text, sizeof text, "{\"status\":%d}", status);
  return libkestrel::ReplacingFileBuf::writeWhole(kStatusFile, text, static_cast<std::size_t>(size));
}

sigset_t endingSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

void atStart(int, char**, char**) {
  const sigset_t ending = endingSignals();
  sigprocmask(SIG_BLOCK, &ending, nullptr);
  signal(SIGXFSZ, SIG_IGN);
  earlyError = writeStatus(0);
}

__attribute__((section(".preinit_array"), used)) void (*const kAtStart)(int, char**, char**) = &atStart;

[[noreturn]] void endBySignal(int number) {
  finalStatus().lock();  // never released: no final status after this one
  const char* name = number == SIGTERM ? "SIGTERM" : number == SIGINT ? "SIGINT" : "a signal";
  if (!statusSettled) {
    libkestrel::ReplacingFileBuf::discardAllInProgress();
    const int error = writeStatus(-1);
    char text[256];
    std::snprintf(text, sizeof text,
                  "the run was ended by %s before it finished: status -1; result files keep what they held before "
                  "the run",
                  name);
    if (loggingIsReady) {
      LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), text);
    } else {
      std::fprintf(stderr, "scheduler: %s\n", text);
    }
    if (error != 0) std::fprintf(stderr, "scheduler: can not write %s: %s\n", kStatusFile, std::strerror(error));
  }
  // ended by the signal itself, as the caller's shell expects
  ::signal(number, SIG_DFL);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, number);
  // Unblocking in this thread alone is enough, because raise delivers to the calling thread.
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  raise(number);
  // Reached only if raise returns; SIGTERM (15) then gives exit code 143.
  _exit(128 + number);
}

}  // namespace

int RunStatus::startError() { return earlyError; }

void RunStatus::watchSignals() {
  std::thread([] {
    const sigset_t ending = endingSignals();
    int number = 0;
    while (sigwait(&ending, &number) != 0) {
    }
    endBySignal(number);
  }).detach();
}

void RunStatus::loggingReady() { loggingIsReady = true; }

bool RunStatus::settle(int status, std::string& reason) {
  finalStatus().lock();
  // Set before the write, so a signal arriving after a failed write does not replace the outcome
  // with -1.
  statusSettled = true;
  const int error = writeStatus(status);
  finalStatus().unlock();
  if (error != 0) reason = std::strerror(error);
  return error == 0;
}
