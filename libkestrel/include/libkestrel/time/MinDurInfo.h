#pragma once

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/shared_ptr.hpp>

namespace objweave {
class Binder;
}

namespace utility {

// An operation's minimum-duration rule: how short a piece of its work may be
// when no block holds it whole, and whether a piece ends at a change of
// shift. The free-time searches read it to decide when a partial block is
// acceptable and how much to trim off it. Trimming works in whole multiples
// of "minDur" seconds and "unit" milliseconds, so a rule with a "minDur"
// under one second or a "unit" under one millisecond cannot be applied:
// binding refuses it, naming the key, and a search handed one finds nothing.
struct MinDurInfo {
  boost::posix_time::time_duration minDur{0, 0, 0};
  boost::shared_ptr<unsigned long> minTimes;
  bool needMultipleOfMinDur = false;
  bool splitByShift = false;
  boost::shared_ptr<boost::posix_time::time_duration> unit;

  // Whether the searches can apply the rule (see above).
  bool isUsable() const;
  // The least work a partial block must hold: "minDur" times "minTimes",
  // or "minDur" alone; saturates at positive infinity instead of wrapping.
  boost::posix_time::time_duration minTotal() const;

  void setBind(objweave::Binder* binder, bool decoding);
};

}  // namespace utility
