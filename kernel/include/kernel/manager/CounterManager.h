#pragma once

#include <list>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/utility/Singleton.h"

namespace aps {
class ApsContext;
class Operation;
}  // namespace aps

namespace kernel {

class ICounter;

// The process-wide store of capacity counters. It reads the counters file,
// keeps the counters ordered by the end of their effective time (equal ends
// in arrival order; the operations' range test relies on that order) and
// hands every operation of the context the counters that concern it; from
// then on the operations consult their own lists. Counters without an
// effective time are created, so their settings are still checked, but never
// kept.
//
// A load either replaces the whole list or, when the file cannot be read or
// bound, throws objweave::ParseErrorException (the file first in its key
// path) and leaves the counters and every operation's list as they were. A
// missing file is no error: the counters in force stay. Counters are shared
// with the operations holding them. No lock: loading and resetting happen on
// the pipeline thread while no placement runs.
class CounterManager : public aps::Singleton<CounterManager> {
 public:
  typedef std::vector<boost::shared_ptr<ICounter>> Counters;

  CounterManager();
  virtual ~CounterManager();

  CounterManager(const CounterManager&) = delete;
  CounterManager& operator=(const CounterManager&) = delete;

  // Replaces the counters with those of the file at `path`; resource ids in
  // the settings resolve against the context's resources (a later resource
  // of the same id wins).
  void loadQuantityCounter(const std::string& path, aps::ApsContext* context);
  // Keeps those of `counters` that have an effective time, ordered, and hands
  // them out to the context's operations; answers the counters held before.
  Counters resetCounters(const Counters& counters, aps::ApsContext* context);
  // Gives each listed operation the counters, in this manager's order, for
  // which isWorkWithThis holds (an empty list when none does).
  void updateCounters(const std::list<aps::Operation*>& operations) const;
  // Appends as it stands: no ordering, no operation gets it.
  void addCounter(const boost::shared_ptr<ICounter>& counter);
  // The counters in force at `begin`: the leading run of `counters`, which
  // must be ordered by effective begin, whose effective time begins at or
  // before `begin` (a counter without an effective time ends the run).
  // Null when that run is empty. `end` is not consulted.
  boost::shared_ptr<Counters> filterCounter(const Counters& counters, const boost::posix_time::ptime& begin,
                                            const boost::posix_time::ptime& end);

  const Counters& getCounters() const { return counters; }

 private:
  Counters counters;
};

}  // namespace kernel
