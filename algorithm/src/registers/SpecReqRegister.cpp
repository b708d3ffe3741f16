// Group "SpecReq": the kinds of condition a resource puts on the specs of
// what it may process.
#include "registers/RegistrationGroups.h"

#include "kernel/kernel/RegistersKey.h"
#include "kernel/obj/SpecReq.h"

namespace registersManager {

SpecReq::SpecReq() {
  printGroupStart("SpecReq");
  aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::SPEC_REQUEST);
  registerClass<aps::SpecReqT<unsigned long>>(aps::RegistersKey::SPEC_REQUEST, "numSpecReq");
  registerClass<aps::SpecReqT<std::string>>(aps::RegistersKey::SPEC_REQUEST, "strSpecReq");
  printGroupEnd("SpecReq");
}

}  // namespace registersManager
