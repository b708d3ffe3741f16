/*
 * Accepts whatever it is given: validate() returns true without reading the parameter or writing
 * to the Json output.
 */
#include "kernel/rule/usability/UsabilityRue4TimeConflict.h"

namespace aps {

void UsabilityRue4TimeConflict::Data4Bind::setBind(objweave::Binder*, bool) {}

UsabilityRue4TimeConflict::~UsabilityRue4TimeConflict() = default;

bool UsabilityRue4TimeConflict::validate(const UsabilityRuleParameter&, Json::Value*) const { return true; }

}  // namespace aps
