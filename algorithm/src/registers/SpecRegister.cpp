// Group "Spec": the spec value kinds input records name as dynamic types;
// they differ only in how they print their value.
#include "registers/RegistrationGroups.h"

#include "kernel/kernel/RegistersKey.h"
#include "kernel/obj/Spec.h"

namespace registersManager {

Spec::Spec() {
  printGroupStart("Spec");
  aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::SPEC);
  registerClass<aps::SpecT<double>>(aps::RegistersKey::SPEC, "numSpec");
  registerClass<aps::SpecT<std::string>>(aps::RegistersKey::SPEC, "strSpec");
  registerClass<aps::Spec>(aps::RegistersKey::SPEC, "spec");
  printGroupEnd("Spec");
}

}  // namespace registersManager
