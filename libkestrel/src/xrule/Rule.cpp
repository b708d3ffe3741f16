/*
 * dumpStr describes a rule by what getObjGenName returns.
 */
#include "libkestrel/xrule/Rule.h"

namespace libkestrel {

Rule::~Rule() = default;

std::string Rule::dumpStr() { return getObjGenName(); }

}  // namespace libkestrel
