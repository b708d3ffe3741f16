// The QEB plug-in's load-time registrations, in the order loading runs them:
// the group "BatchLimitRule" (the hanging-point rule), then the group
// "Module" (the backward re-planning under its two names). Both registrars
// are defined in this one file, because only within a source file is the
// order of static initialisation fixed; the version banner is made after
// them (tbq_version.cpp comes later in the link). Each group prints its
// start and end line, as the libraries' groups do, flushed at once.
#include "batchLimitRule/BatchLimitRuleForSpecAmount.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/kernel/RegistrationGroup.h"
#include "module/AutoAdjustThatOperationsOverDeliveryByDueDate.h"

namespace qeb {

namespace {

// Registers the rule under the name it declares; the class register is made
// when the key has none yet.
struct BatchLimitRuleGroup {
  BatchLimitRuleGroup() {
    aps::printGroupStart("BatchLimitRule");
    aps::RegistersManager::regist<BatchLimitRuleForSpecAmount>(aps::RegistersKey::BATCH_LIMIT_RULE);
    aps::printGroupEnd("BatchLimitRule");
  }
};

BatchLimitRuleGroup g_BatchLimitRule;

}  // namespace

// The registrar of the module's two names: one factory each, both making the
// same class, which reports the name it was made under.
class Module {
 public:
  Module() {
    typedef aps::AutoAdjustThatOperationsOverDeliveryByDueDate Adjust;
    aps::printGroupStart("Module");
    for (const char* name :
         {"autoAdjustThatOperationsOverDeliveryByDueDate", "autoAdjustThatOperationsSatisfyDeliveryByLatestEnd"}) {
      aps::registerClass<Adjust>(aps::RegistersKey::MODULE, name);
    }
    aps::printGroupEnd("Module");
  }
};

namespace {
Module g_Module;
}  // namespace

}  // namespace qeb
