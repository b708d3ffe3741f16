#pragma once

#include <string>

#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/obj/Spec.h"
#include "kernel/obj/SpecReq.h"

namespace specs {

// The program registers the spec classes at load time from a library the
// kernel's tests do not link; tests that read specs register the same names
// here, once per process, so a whole-binary run prints no duplicate lines.
inline void registerSpecClasses() {
  static const bool once = [] {
    objweave::ClassRegister& specs = aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::SPEC);
    specs.regClass<aps::SpecT<double>>("numSpec");
    specs.regClass<aps::SpecT<std::string>>("strSpec");
    specs.regClass<aps::Spec>("spec");
    objweave::ClassRegister& requests = aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::SPEC_REQUEST);
    requests.regClass<aps::SpecReqT<unsigned long>>("numSpecReq");
    requests.regClass<aps::SpecReqT<std::string>>("strSpecReq");
    return true;
  }();
  (void)once;
}

}  // namespace specs
