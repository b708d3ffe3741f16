/*
 * Its constructor registers ConsolidatedScheduling under the name "consolidatedScheduling",
 * together with an empty JSON object.
 */
#include "algorithm/registers/SpecialRuleModulesForQuexal.h"

#include "algorithm/rule/ConsolidatedScheduling.h"

namespace algorithm {

SpecialRuleModulesForQuexal::SpecialRuleModulesForQuexal() {
  regClass<ConsolidatedScheduling>("consolidatedScheduling", Json::Value(Json::objectValue));
}

}  // namespace algorithm
