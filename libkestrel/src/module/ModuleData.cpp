/*
 * Neutral defaults for module data: the null info value makes Module::process write no info files,
 * and the other hooks do nothing.
 */
#include "libkestrel/module/ModuleData.h"

#include <json/value.h>

namespace libkestrel {

ModuleData::ModuleData() = default;
ModuleData::~ModuleData() = default;

Json::Value ModuleData::getBaiscInfoJson() const { return Json::Value(); }
void ModuleData::dumpDetailInfo(std::string) const {}
void ModuleData::dump4Debug(std::string) const {}
void ModuleData::settle() {}

}  // namespace libkestrel
