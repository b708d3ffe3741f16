/*
 * Holds a copy of a given JSON value; a null pointer becomes JSON null.
 */
#include "libkestrel/statistics/JsonStatistics.h"

namespace libkestrel {

JsonStatistics::JsonStatistics(const Json::Value* value)
    : value_(value != nullptr ? *value : Json::Value()) {}

Json::Value JsonStatistics::toJsonValue4Bind() { return value_; }

}  // namespace libkestrel
