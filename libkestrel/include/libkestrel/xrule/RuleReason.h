#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <json/value.h>

#include "libkestrel/xrule/FailReason.h"

namespace libkestrel {

class Rule;

// One failed rule: which rule (class, created-under name, property record)
// and the detail the rule wrote. It copies what it needs from the rule so it
// stays valid after the rule is gone, and owns the detail it is handed.
class RuleReason : public FailReason {
 public:
  // Takes the detail out of `detail`, leaving it empty. Throws
  // std::invalid_argument for a null rule.
  RuleReason(const Rule* rule, std::unique_ptr<Json::Value>& detail);

  // "ruleProperty", "ruleName", "ruleClassName" and, when there is one,
  // "detailInfo".
  Json::Value getJsonValueInfo() const override;

  // Array of the reasons' JSON forms; null for an empty list. Null entries
  // are skipped.
  static Json::Value getJsonFromObj(const std::vector<boost::shared_ptr<RuleReason>>& reasons);

  const std::string& getRuleName() const { return m_ruleName; }
  // Null when the rule gave no detail.
  const Json::Value* getDetail() const { return m_detail.get(); }

 private:
  std::string m_ruleClassName;
  Json::Value m_ruleProperty;
  std::string m_ruleName;
  std::unique_ptr<Json::Value> m_detail;
};

}  // namespace libkestrel
