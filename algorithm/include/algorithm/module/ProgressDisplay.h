#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>

namespace libkestrel {
class Module;
class QuietConsole;
}

namespace algorithm {

// The fifty-step star bar a rule solver run draws on the console, so a
// planner watching a long run sees it move. The header and ruler are
// written at once; each step writes as many stars as the share done has
// passed, at least one, flushed one by one; the step that reaches the
// expected count completes the bar to 51 stars and ends the line.
//
// A run may hand out more operations than it expected (a released operation
// comes back) or fewer (pieces folded into others): once full the bar takes
// no more stars, and `finish` ends a started line that never filled, so the
// next console line starts where it should.
//
// The bar belongs to the run of the module that draws it. A module run
// inside another module's run (a local search trial, a post-processor's
// re-placement, a pass on a clone) draws nothing, and while its bar lives
// its log lines below WARN stay off the console (`libkestrel::QuietConsole`;
// the log files keep them): the outer run's own output says how far it is.
// The decision is taken once, when the bar is made, from
// `libkestrel::OutermostModule`, so every bar honours it whoever started
// the run.
class ProgressDisplay {
 public:
  // An expected count of 0 counts as 1. Writes nothing at all, now or later,
  // when `drawer` runs inside another module's run.
  ProgressDisplay(std::size_t expected, std::ostream& out, const libkestrel::Module& drawer);
  ~ProgressDisplay();
  ProgressDisplay(const ProgressDisplay&) = delete;
  ProgressDisplay& operator=(const ProgressDisplay&) = delete;

  void advance();
  void finish();

 private:
  void tic();

  std::ostream& out_;
  std::size_t expected_;
  std::size_t count_ = 0;
  std::size_t tics_ = 0;
  std::size_t nextTicCount_ = 0;
  bool full_ = false;
  std::unique_ptr<libkestrel::QuietConsole> quiet_;  // set when the run is nested
};

}  // namespace algorithm
