#pragma once

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>

namespace aps {
namespace tickorder {

// An operation's window before anything narrows it: earlier and later than
// any real order.
inline boost::posix_time::ptime defaultEarliest() {
  return boost::posix_time::ptime(boost::gregorian::date(1990, 1, 1));
}
inline boost::posix_time::ptime defaultLatest() { return boost::posix_time::ptime(boost::gregorian::date(9999, 1, 1)); }

// Time points ordered as their tick counts are: minus infinity, real times,
// not-a-date-time, plus infinity. So a missing time never wins "earlier of".
inline int rankOf(const boost::posix_time::ptime& t) {
  if (t.is_neg_infinity()) return 0;
  if (t.is_pos_infinity()) return 3;
  if (t.is_not_a_date_time()) return 2;
  return 1;
}

inline bool tickLess(const boost::posix_time::ptime& a, const boost::posix_time::ptime& b) {
  const int ra = rankOf(a);
  const int rb = rankOf(b);
  if (ra != rb) return ra < rb;
  return ra == 1 && a < b;
}

inline boost::posix_time::ptime laterOf(const boost::posix_time::ptime& a, const boost::posix_time::ptime& b) {
  return tickLess(a, b) ? b : a;
}
inline boost::posix_time::ptime earlierOf(const boost::posix_time::ptime& a, const boost::posix_time::ptime& b) {
  return tickLess(b, a) ? b : a;
}

}  // namespace tickorder
}  // namespace aps
