/*
 * Records which rule failed, with an optional JSON detail, and renders one reason or a list of
 * them as JSON.
 */
#include "libkestrel/xrule/RuleReason.h"

#include <stdexcept>
#include <typeinfo>

#include "libkestrel/xrule/Rule.h"

namespace libkestrel {

RuleReason::RuleReason(const Rule* rule, std::unique_ptr<Json::Value>& detail) {
  if (rule == nullptr) {
    throw std::invalid_argument("RuleReason: a failure reason needs the rule that failed");
  }
  const char* name = typeid(*rule).name();
  m_ruleClassName = *name == '*' ? name + 1 : name;
  m_ruleProperty = rule->getObjProperty();
  m_ruleName = rule->getObjGenName();
  // Takes over the caller's detail, whose pointer is null afterwards; if construction throws
  // earlier, the caller keeps it.
  m_detail = std::move(detail);
}

Json::Value RuleReason::getJsonValueInfo() const {
  Json::Value result(Json::objectValue);
  result["ruleProperty"] = m_ruleProperty;
  result["ruleName"] = m_ruleName;
  result["ruleClassName"] = m_ruleClassName;
  if (m_detail) {
    result["detailInfo"] = *m_detail;
  }
  return result;
}

Json::Value RuleReason::getJsonFromObj(const std::vector<boost::shared_ptr<RuleReason>>& reasons) {
  // Starts as JSON null and becomes an array on the first append, so a list that is empty or holds
  // only null pointers gives null.
  Json::Value result;
  for (const auto& reason : reasons) {
    if (reason) {
      result.append(reason->getJsonValueInfo());
    }
  }
  return result;
}

}  // namespace libkestrel
