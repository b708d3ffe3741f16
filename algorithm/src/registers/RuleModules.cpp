#include "algorithm/registers/RuleModules.h"

#include "algorithm/rule/RulesForQuexal.h"

namespace algorithm {

// rows, in this order: rulesForQuexal
RuleModules::RuleModules() { regClass<RulesForQuexal>("rulesForQuexal"); }

}  // namespace algorithm
