#include "kernel/obj/SpecList.h"

#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/obj/Spec.h"
#include "kernel/obj/SpecReq.h"
#include "objweave/Binder.h"

namespace aps {

namespace {

template <class T>
void bindList(objweave::Binder* binder, const std::string& key, const std::string& registerKey,
              std::vector<T*>& list) {
  static const Json::Value emptyList(Json::arrayValue);
  boost::shared_ptr<objweave::BinderImpBase::Backup> scope;
  if (binder->getBinderImp()) {
    scope = binder->getBinderImp()->regClassRegisterWithAutoRollBack(RegistersManager::getRegister(registerKey));
  }
  binder->bindDynamicTypeImp(key, list, &emptyList);
}

}  // namespace

void bindSpecList(objweave::Binder* binder, const std::string& key, std::vector<Spec*>& specs) {
  bindList(binder, key, RegistersKey::SPEC, specs);
}

void bindSpecReqList(objweave::Binder* binder, const std::string& key, std::vector<SpecReq*>& requests) {
  bindList(binder, key, RegistersKey::SPEC_REQUEST, requests);
}

}  // namespace aps
