#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "libkestrel/xrule/FailReason.h"

namespace libkestrel {

class RuleReason;

// The rules one rule validator found broken, with the objects they were
// applied to. Validating code fills the two lists directly; rule reasons are
// shared so one failure can be reported in several places. Null rule reasons
// are skipped when rendering.
class RuleValidatorReason : public FailReason {
 public:
  // "refObjList" (absent when empty) and "ruleReasonList" (null when empty).
  Json::Value getJsonValueInfo() const override;

  // Flat form: each rule reason's JSON form with "refObjList" added (null
  // when there are no reference objects).
  virtual std::vector<Json::Value> getJsonValueInfoV2() const;

  std::vector<std::string> refObjList;
  std::vector<boost::shared_ptr<RuleReason>> ruleReasonList;
};

}  // namespace libkestrel
