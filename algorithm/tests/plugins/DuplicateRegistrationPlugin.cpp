// A test plug-in whose static initialiser registers, under its own class, a
// name the algorithm library registered while it loaded.
#include "RegisteredAgain.h"
#include "kernel/kernel/RegistersManager.h"
#include "objweave/Binder.h"

namespace {

class Impostor : public objweave::Object {
 public:
  void setBind(objweave::Binder*, bool) {}
};

struct Registration {
  Registration() {
    aps::RegistersManager::getOrCreateRegister(registeredAgain::key())
        .regClassWithFactory(registeredAgain::name(), new objweave::ObjFactoryT<Impostor>(Json::Value()));
  }
} registration;

}  // namespace
