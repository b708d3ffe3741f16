// Group "BatchLimitRule": the rules on what a batch or parallel resource may
// hold together, which timelines create by name from their own settings.
#include "registers/RegistrationGroups.h"

#include "algorithm/rule/BatchLimitRules.h"
#include "kernel/kernel/RegistersKey.h"

namespace registersManager {

BatchLimitRule::BatchLimitRule() {
  printGroupStart("BatchLimitRule");
  aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::BATCH_LIMIT_RULE);
  // rows, in this order: numSpec, strSpec, spec, differentProducts
  registerClass<algorithm::BatchLimitRuleForNumSpec>(aps::RegistersKey::BATCH_LIMIT_RULE, "numSpec");
  registerClass<algorithm::BatchLimitRuleForStrSpec>(aps::RegistersKey::BATCH_LIMIT_RULE, "strSpec");
  registerClass<algorithm::BatchLimitRuleForSpec>(aps::RegistersKey::BATCH_LIMIT_RULE, "spec");
  registerClass<algorithm::BatchLimitRuleForDifferenceProducts>(aps::RegistersKey::BATCH_LIMIT_RULE, "differentProducts");
  printGroupEnd("BatchLimitRule");
}

}  // namespace registersManager
