/*
 * Renders an inherited count as a part of a settable total.
 */
#include "libkestrel/statistics/PercentStatistics.h"

#include <sstream>

#include <json/value.h>

namespace libkestrel {

PercentStatistics::PercentStatistics(uint64_t total) : CountStatistics(0), total_(total) {}

Json::Value PercentStatistics::toJsonValue4Bind() {
  // Two separate atomic loads: a change between them can pair an old count with a new total. 1 of
  // 4 reads "1/4;25%".
  const int64_t part = count_.load();
  const uint64_t total = total_.load();
  std::ostringstream out;
  out << part << "/" << total << ";" << static_cast<double>(part) / static_cast<double>(total) * 100 << "%";
  return Json::Value(out.str());
}

void PercentStatistics::setTotal(uint64_t total) { total_.store(total); }

}  // namespace libkestrel
