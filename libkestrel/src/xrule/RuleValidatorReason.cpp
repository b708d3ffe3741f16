/*
 * Turns one validator's rule reasons into JSON, either nested, with the reference objects listed
 * once, or flat, with one self-contained object per reason.
 */
#include "libkestrel/xrule/RuleValidatorReason.h"

#include <json/value.h>

#include "libkestrel/xrule/RuleReason.h"

namespace libkestrel {

namespace {

Json::Value refObjArray(const std::vector<std::string>& refObjs) {
  // Stays null, not [], for an empty refObjs, because the first append makes the array; the flat
  // form passes that null on.
  Json::Value result;
  for (const auto& ref : refObjs) {
    result.append(ref);
  }
  return result;
}

}  // namespace

Json::Value RuleValidatorReason::getJsonValueInfo() const {
  Json::Value result(Json::objectValue);
  if (!refObjList.empty()) {
    result["refObjList"] = refObjArray(refObjList);
  }
  result["ruleReasonList"] = RuleReason::getJsonFromObj(ruleReasonList);
  return result;
}

std::vector<Json::Value> RuleValidatorReason::getJsonValueInfoV2() const {
  const Json::Value refs = refObjArray(refObjList);
  std::vector<Json::Value> result;
  result.reserve(ruleReasonList.size());
  for (const auto& reason : ruleReasonList) {
    // Null reasons are dropped, so the result may be shorter than ruleReasonList.
    if (reason) {
      result.push_back(reason->getJsonValueInfo());
      result.back()["refObjList"] = refs;
    }
  }
  return result;
}

}  // namespace libkestrel
