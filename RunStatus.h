#pragma once

#include <string>

// The run's status file, "./status.txt": {"status":0} while the run is in
// progress, 1 after a run that wrote its whole result, -1 after one that
// failed or was ended by a signal. Every write replaces the file whole
// (temporary file and rename), so a reader never sees a part of one.
//
// The 0 is written before any library of the program starts: from the
// executable's pre-initialisation, which the dynamic loader runs before the
// initialisers of every shared library (the class registers, the plug-in
// loader), so a run killed at any point never leaves the status of the run
// before it standing beside that run's result. The same early step blocks
// SIGTERM and SIGINT in the process (every thread started later inherits the
// mask) and ignores SIGXFSZ, so that a file-size limit fails a write with
// "File too large" instead of killing the process silently.
//
// `watchSignals` starts the one thread that takes SIGTERM and SIGINT. A
// signal before the run settled removes the temporaries being written
// (results keep their previous files, whole), writes status -1, logs an
// ERROR naming the signal and ends the process by that signal. The final
// status is written once: after a signal, `settle` writes nothing and
// waits for the process to end.
class RunStatus {
 public:
  // The errno of the early write of 0, or 0 when it succeeded.
  static int startError();
  // Starts the signal thread; call once, early in main.
  static void watchSignals();
  // From now on the signal thread logs its ERROR through the root logger
  // (before, it tells standard error).
  static void loggingReady();
  // Writes the final status (1 or -1) whole; false with the reason in words
  // when the file cannot be written.
  static bool settle(int status, std::string& reason);
};
