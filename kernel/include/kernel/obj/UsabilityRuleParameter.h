#pragma once

#include <boost/shared_ptr.hpp>

#include "libkestrel/xrule/RuleParameter.h"

namespace Json {
class Value;
}

namespace aps {

class CandidateResource;
class Operation;
class PlanUnit;

// What a usability rule judges: may this operation use this one candidate
// resource at all. The candidate enumeration fills one for each main and
// tool candidate it tries; a rule that refuses may append its own reason to
// `failedReasons` when the caller keeps a list (it may be null). Nothing
// here is owned but the candidate reference.
class UsabilityRuleParameter : public libkestrel::RuleParameter {
 public:
  UsabilityRuleParameter();
  ~UsabilityRuleParameter() override;

  Operation* operation = nullptr;
  PlanUnit* planUnit = nullptr;
  Json::Value* failedReasons = nullptr;
  boost::shared_ptr<CandidateResource> candidateResource;
  // The candidate is where the shop floor reported the work: rules on where
  // work ought to go (the line rules) let it stand, as it is done there.
  bool reported = false;
};

}  // namespace aps
