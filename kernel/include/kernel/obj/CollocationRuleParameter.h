#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "libkestrel/xrule/RuleParameter.h"

namespace aps {

class CandidateResource;

// What a collocation rule judges: may these tools run together with this
// main candidate. The enumeration keeps one per main candidate and grows and
// shrinks `toolResources` in place as it walks the tool levels, so a rule
// sees the tools chosen so far, the one under test last.
class CollocationRuleParameter : public libkestrel::RuleParameter {
 public:
  CollocationRuleParameter();
  ~CollocationRuleParameter() override;

  boost::shared_ptr<CandidateResource> mainResource;
  std::vector<boost::shared_ptr<CandidateResource>> toolResources;
};

}  // namespace aps
