#pragma once

#include <string>
#include <vector>

namespace libkestrel {

// A validator reason flattened to what a display needs: the name of each
// broken rule and its reason text.
class SimpleValidatorReason {
 public:
  struct BreakRuleInfo {
    std::string ruleName;
    std::string reasonStr;
  };

  std::vector<BreakRuleInfo> breakRuleInfos;
};

}  // namespace libkestrel
