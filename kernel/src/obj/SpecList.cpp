/*
 * Binds lists of specs and of spec requests through one template, to which each wrapper passes its
 * own register key. The register is put on the binder's implementation only around the bind, and
 * an empty array serves as the list's default.
 */
#include "kernel/obj/SpecList.h"

#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/obj/Spec.h"
#include "kernel/obj/SpecReq.h"
#include "objweave/Binder.h"

namespace aps {

namespace {

template <class T>
void bindList(objweave::Binder* binder, std::string_view key, const std::string& registerKey,
              std::vector<T*>& list) {
  static const Json::Value emptyList(Json::arrayValue);
  // Declared outside the if block so that the rollback comes when the function returns, after the
  // bind that needs the register.
  boost::shared_ptr<objweave::BinderImpBase::Backup> scope;
  // Nothing to decode creates nothing, so it needs no register; most
  // records list no specs.
  if (binder->getBinderImp() && !binder->decodesNothingAt(key)) {
    scope = binder->getBinderImp()->regClassRegisterWithAutoRollBack(RegistersManager::getRegister(registerKey));
  }
  binder->bindDynamicTypeImp(key, list, &emptyList);
}

}  // namespace

void bindSpecList(objweave::Binder* binder, std::string_view key, std::vector<Spec*>& specs) {
  bindList(binder, key, RegistersKey::SPEC, specs);
}

void bindSpecReqList(objweave::Binder* binder, std::string_view key, std::vector<SpecReq*>& requests) {
  bindList(binder, key, RegistersKey::SPEC_REQUEST, requests);
}

}  // namespace aps
