#pragma once

#include <json/value.h>

#include "libkestrel/statistics/CommonStatistics.h"

namespace libkestrel {

// A free-form JSON value captured once (a snapshot of a context, say). It
// keeps its own copy so the source may change or die afterwards; being
// immutable it needs no lock.
class JsonStatistics : public CommonStatistics {
 public:
  // A null pointer stores JSON null.
  explicit JsonStatistics(const Json::Value* value = nullptr);

  Json::Value toJsonValue4Bind() override;

 private:
  const Json::Value value_;
};

}  // namespace libkestrel
