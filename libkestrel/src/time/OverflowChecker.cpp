#include "libkestrel/time/OverflowChecker.h"

#include <iterator>

#include <boost/date_time/gregorian/gregorian_types.hpp>

namespace libkestrel {

int64_t overflowsChecker(const std::vector<int>& values, uint64_t window, int limit,
                         OverflowRange<uint64_t>* range) {
  const uint64_t n = values.size();
  if (n == 0 || window == 0) {
    return 0;
  }
  // The first window is a window like the others: a burst at the very start
  // must not go unnoticed.
  // A window longer than the values holds all of them and is the only one.
  const uint64_t firstEnd = (window < n ? window : n) - 1;
  // 64-bit, so that sums of large values cannot wrap around and hide a window.
  int64_t sum = 0;
  for (uint64_t i = 0; i <= firstEnd; ++i) {
    sum += values[i];
  }
  if (sum > limit) {
    if (range != nullptr) {
      range->first = static_cast<uint64_t>(-1);  // no index before the first window
      range->second = firstEnd;
    }
    return sum - limit;
  }
  for (uint64_t i = window; i < n; ++i) {
    sum += values[i];
    sum -= values[i - window];
    if (sum > limit) {
      if (range != nullptr) {
        range->first = i - window;
        range->second = i;
      }
      return sum - limit;
    }
  }
  return 0;
}

uint64_t overflowsChecker(const std::set<boost::gregorian::date>& dates,
                          const boost::gregorian::date_duration& span, uint64_t most,
                          OverflowRange<boost::gregorian::date>* range) {
  if (dates.size() < 2) {
    return 0;
  }
  auto start = dates.begin();
  uint64_t held = 1;
  auto next = std::next(start);
  while (next != dates.end()) {
    const boost::gregorian::date_duration gap = *next - *start;
    // boost compares a not-a-date-time gap or span as never below; a window
    // emptied up to the next date takes it whatever the gap says.
    const bool inside = held == 0 || gap < span;
    if (!inside) {
      ++start;
      --held;
      continue;
    }
    ++held;
    if (held > most) {
      if (range != nullptr) {
        range->first = *start;
        range->second = *next;
      }
      return held - most;
    }
    ++next;
  }
  return 0;
}

}  // namespace libkestrel
