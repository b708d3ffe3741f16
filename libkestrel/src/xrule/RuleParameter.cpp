/*
 * Describes a parameter object by its typeid name, without a leading '*' if present.
 */
#include "libkestrel/xrule/RuleParameter.h"

#include <typeinfo>

namespace libkestrel {

RuleParameter::~RuleParameter() = default;

std::string RuleParameter::dumpStr() const {
  const char* name = typeid(*this).name();
  return std::string(*name == '*' ? name + 1 : name);
}

}  // namespace libkestrel
