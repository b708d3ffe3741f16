/*
 * Gathers the reasons of several named rule validators for one reference object and offers them as
 * nested JSON, flat JSON, a plain list or a short text form. An entry may hold a null reason: the
 * nested JSON shows it as null, while the other forms pass over it. Order follows entries, then
 * each entry's ruleReasonList.
 */
#include "libkestrel/xrule/ValidatorReason.h"

#include <boost/make_shared.hpp>
#include <json/value.h>

#include "libkestrel/xrule/RuleReason.h"
#include "libkestrel/xrule/RuleValidatorReason.h"
#include "libkestrel/xrule/SimpleValidatorReason.h"

namespace libkestrel {

Json::Value ValidatorReason::getJsonValueInfo() const {
  Json::Value result(Json::objectValue);
  result["refObj"] = refObj;
  Json::Value list;
  for (const auto& entry : entries) {
    Json::Value item(Json::objectValue);
    item["ruleValidatorName"] = entry.first;
    item["ruleValidatorReason"] = entry.second ? entry.second->getJsonValueInfo() : Json::Value();
    list.append(item);
  }
  result["ruleValidatorReasonList"] = list;
  return result;
}

Json::Value ValidatorReason::getJsonValueInfoV2() const {
  Json::Value result(Json::objectValue);
  result["refObj"] = refObj;
  for (const auto& entry : entries) {
    if (!entry.second) {
      continue;
    }
    for (auto& flat : entry.second->getJsonValueInfoV2()) {
      // The key appears with the first append, so an object without reasons has no rulesBreak at
      // all.
      result["rulesBreak"].append(flat);
    }
  }
  return result;
}

// Null pointers inside a ruleReasonList are counted too, which makes this an upper bound for the
// reserve in toSimple.
uint64_t ValidatorReason::getFailedReasonCount() const {
  uint64_t count = 0;
  for (const auto& entry : entries) {
    if (entry.second) {
      count += entry.second->ruleReasonList.size();
    }
  }
  return count;
}

std::vector<boost::shared_ptr<RuleReason>> ValidatorReason::getFailedReasons() const {
  std::vector<boost::shared_ptr<RuleReason>> result;
  result.reserve(getFailedReasonCount());
  for (const auto& entry : entries) {
    if (entry.second) {
      result.insert(result.end(), entry.second->ruleReasonList.begin(), entry.second->ruleReasonList.end());
    }
  }
  return result;
}

boost::shared_ptr<SimpleValidatorReason> ValidatorReason::toSimple() const {
  auto simple = boost::make_shared<SimpleValidatorReason>();
  simple->breakRuleInfos.reserve(getFailedReasonCount());
  for (const auto& entry : entries) {
    if (!entry.second) {
      continue;
    }
    for (const auto& reason : entry.second->ruleReasonList) {
      if (!reason) {
        continue;
      }
      const Json::Value* detail = reason->getDetail();
      std::string text;
      // The isObject test must come before the lookup, since jsoncpp refuses a string key on an
      // array or number. A missing key reads as null, fails isString and leaves the text empty.
      if (detail != nullptr && detail->isObject() && (*detail)["reasonStr"].isString()) {
        text = (*detail)["reasonStr"].asString();
      }
      simple->breakRuleInfos.push_back({reason->getRuleName(), text});
    }
  }
  return simple;
}

}  // namespace libkestrel
