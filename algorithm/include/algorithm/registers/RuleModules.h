#pragma once

#include "objweave/ClassRegister.h"

namespace algorithm {

// The customer rule sets a rule file may name. Unlike the other registers of
// the library it is no process-wide object: the rule loader builds one for
// each load and hands it to the rule manager, so what a rule file can name is
// fixed by this list alone and nothing of one load outlives it.
class RuleModules : public objweave::ClassRegister {
 public:
  RuleModules();
};

}  // namespace algorithm
