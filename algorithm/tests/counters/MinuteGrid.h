#pragma once

#include <boost/date_time/posix_time/posix_time.hpp>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/Times.h"

namespace algorithm_test {

// The brute-force side of the counter oracles: times as whole minutes from
// the test day's midnight, and each resource's placements as minute
// intervals, so that the earliest feasible begin is found by trying every
// minute. Shares nothing with the planner.
struct MinuteGrid {
  static boost::posix_time::ptime atMinute(int minute) {
    return boost::posix_time::ptime(testsupport::testDay()) + boost::posix_time::minutes(minute);
  }
  // -1 for not-a-date-time (nothing placed).
  static int minuteOf(const boost::posix_time::ptime& t) {
    if (t.is_not_a_date_time()) return -1;
    return static_cast<int>((t - boost::posix_time::ptime(testsupport::testDay())).total_seconds() / 60);
  }
  static std::string durationText(int minutes) {
    char text[32];  // room for any two ints, so the compiler sees no truncation
    std::snprintf(text, sizeof text, "%02d:%02d:00", minutes / 60, minutes % 60);
    return text;
  }
  // An operation's one main candidate on `resource`, `minutes` per
  // `basis` units (so an operation of that quantity takes `minutes`), with
  // the record's tags.
  static std::string candidate(const std::string& resource, int minutes, const std::vector<std::string>& tags = {},
                               double basis = 1) {
    std::string tagList;
    for (const std::string& tag : tags) tagList += (tagList.empty() ? "\"" : ",\"") + tag + "\"";
    return R"("operationOnResource": [{"resourceId": ")" + resource +
           R"(", "resourceType": "mainResource", "tags": [)" + tagList +
           R"(], "processDuration": {"taskDurationEffective": {"dur": ")" + durationText(minutes) +
           R"(", "quantity": )" + std::to_string(basis) + "}}}]";
  }

  // Whether [begin, begin + length) lies in [open, end) of the resource and
  // meets none of its placements.
  bool free(const std::string& resource, int begin, int length) const {
    const auto found = busy.find(resource);
    if (found == busy.end()) return true;
    for (const std::pair<int, int>& used : found->second) {
      if (begin < used.second && used.first < begin + length) return false;
    }
    return true;
  }
  void take(const std::string& resource, int begin, int length) { busy[resource].push_back({begin, begin + length}); }

  std::map<std::string, std::vector<std::pair<int, int>>> busy;
};

}  // namespace algorithm_test
