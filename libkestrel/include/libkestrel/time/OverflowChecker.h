#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include <boost/date_time/gregorian/greg_date.hpp>
#include <boost/date_time/gregorian/greg_duration.hpp>

namespace libkestrel {

// Where a crowded window was found: its start and its end, as the check that
// filled it defines them.
template <class T>
struct OverflowRange {
  T first;
  T second;
};

// Sliding windows of `window` consecutive values (window >= 1). Returns how far
// the first window whose sum exceeds `limit` goes over it, 0 when none does.
// `range`, when given, is set to (index just before the window, last index of
// the window); for the very first window the index before it is
// uint64_t(-1), so that `range->first + 1` is always the window's first index.
int64_t overflowsChecker(const std::vector<int>& values, uint64_t window, int limit,
                         OverflowRange<uint64_t>* range);

// Windows of dates lying less than `span` (positive) after the window's first
// date. Returns how many dates the first window holding more than `most`
// dates has over that limit, 0 when none; `range`, when given, is set to (the
// window's first date, the date that overfilled it).
uint64_t overflowsChecker(const std::set<boost::gregorian::date>& dates,
                          const boost::gregorian::date_duration& span, uint64_t most,
                          OverflowRange<boost::gregorian::date>* range);

}  // namespace libkestrel
