#include "algorithm/module/ProgressDisplay.h"

#include <ostream>

#include <log4cplus/consoleappender.h>
#include <log4cplus/thread/syncprims.h>

#include "libkestrel/log/QuietConsole.h"
#include "libkestrel/module/OutermostModule.h"

namespace algorithm {

namespace {
constexpr std::size_t kTics = 50;

// The console's log appender writes a line in several pieces under this
// lock; a bar written under it too never lands a star inside a log line that
// another thread is writing, so the bar still reads as whole stars.
log4cplus::thread::MutexGuard consoleTurn() {
  return log4cplus::thread::MutexGuard(log4cplus::ConsoleAppender::getOutputMutex());
}
}

ProgressDisplay::ProgressDisplay(std::size_t expected, std::ostream& out, const libkestrel::Module& drawer)
    : out_(out), expected_(expected == 0 ? 1 : expected) {
  // A quiet bar is full from the start: it takes no star and ends no line.
  if (libkestrel::OutermostModule::isNested(drawer)) {
    full_ = true;
    quiet_ = std::make_unique<libkestrel::QuietConsole>();
    return;
  }
  const auto turn = consoleTurn();
  out_ << "\n"
       << "0%   10   20   30   40   50   60   70   80   90   100%\n"
       << "|----|----|----|----|----|----|----|----|----|----|" << std::endl;
}

ProgressDisplay::~ProgressDisplay() = default;

void ProgressDisplay::advance() {
  if (full_) return;
  if (++count_ >= nextTicCount_) tic();
}

void ProgressDisplay::tic() {
  const std::size_t needed =
      static_cast<std::size_t>(static_cast<double>(count_) / static_cast<double>(expected_) * kTics);
  const auto turn = consoleTurn();
  do {
    out_ << '*' << std::flush;
  } while (++tics_ < needed);
  nextTicCount_ = static_cast<std::size_t>(static_cast<double>(tics_) / kTics * static_cast<double>(expected_));
  if (count_ == expected_) {
    if (tics_ < kTics + 1) out_ << '*';
    out_ << std::endl;
    full_ = true;
  }
}

void ProgressDisplay::finish() {
  if (full_ || tics_ == 0) return;
  const auto turn = consoleTurn();
  out_ << std::endl;
  full_ = true;
}

}  // namespace algorithm
