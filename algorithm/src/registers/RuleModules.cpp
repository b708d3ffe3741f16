#include "algorithm/registers/RuleModules.h"

namespace algorithm {

// rows, in this order: rulesForQuexal
RuleModules::RuleModules() {}

}  // namespace algorithm
