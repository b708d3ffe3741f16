/*
 * An atomic counter that threads can change without a lock.
 */
#include "libkestrel/statistics/CountStatistics.h"

#include <json/value.h>

namespace libkestrel {

CountStatistics::CountStatistics(int64_t initial) : count_(initial) {}

Json::Value CountStatistics::toJsonValue4Bind() {
  return Json::Value(static_cast<Json::Int64>(count_.load()));
}

// fetch_add returns the old value, so delta is added again to return the new one.
int64_t CountStatistics::inc(int64_t delta) { return count_.fetch_add(delta) + delta; }

void CountStatistics::set(int64_t value) { count_.store(value); }

int64_t CountStatistics::get() const { return count_.load(); }

}  // namespace libkestrel
