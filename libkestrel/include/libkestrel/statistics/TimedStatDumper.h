#pragma once

#include <string>

#include <Poco/Timer.h>
#include <boost/noncopyable.hpp>
#include <boost/thread/mutex.hpp>

namespace libkestrel {

class StatisticsContainer;

// Writes a statistics tree to a file every 30 seconds (after 5) while a long
// run goes on, so that another process can watch it. Each dump is written
// in full to "<file>.writing" and then renamed over the target, so a reader
// always finds a complete snapshot. The timer only runs when the variable
// LIBKESTREL_TIMED_STAT_DUMP exists; either way the destructor writes one
// last dump, so the file always ends with the final state.
class TimedStatDumper : public Poco::Timer, private boost::noncopyable {
 public:
  static constexpr const char* kEnvVar = "LIBKESTREL_TIMED_STAT_DUMP";

  // `container` is not owned and must outlive the dumper; null is refused
  // (std::invalid_argument).
  TimedStatDumper(StatisticsContainer* container, const std::string& fileName);
  ~TimedStatDumper() override;

  // Writes the container now. Throws when the temporary file cannot be
  // written; the target then keeps its previous content.
  void dump();

  void onTimer(Poco::Timer& timer);

  bool isTimerStarted() const { return timerStarted_; }
  const std::string& getFileName() const { return fileName_; }

 private:
  StatisticsContainer* container_;
  std::string fileName_;
  bool timerStarted_ = false;
  // Serialises a direct dump() against a timer dump: both use one
  // temporary file.
  boost::mutex dumpMutex_;
};

}  // namespace libkestrel
