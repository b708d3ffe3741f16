#pragma once

#include "objweave/ClassRegister.h"

namespace algorithm {

// The rules a Quexal rule set may list under "rules" ("consolidatedScheduling").
// No process-wide object: the rule set builds one while it decodes that list
// and merges it into its decoder for the list alone, so no other
// configuration can name these rules.
class SpecialRuleModulesForQuexal : public objweave::ClassRegister {
 public:
  SpecialRuleModulesForQuexal();
};

}  // namespace algorithm
