// A library that "dllLoader" opens by name: it registers a class when it is
// loaded, as a customer library would. The class goes to a register of its
// own, so the test binary's checks of the real registers never see it.
#include <string>

#include "kernel/kernel/RegistersManager.h"
#include "objweave/Binder.h"

namespace {

class LoadedClass : public objweave::Object {
 public:
  int size = 0;
  void setBind(objweave::Binder* binder, bool) { binder->bind("size", size, &size); }
};

struct Registration {
  Registration() {
    aps::RegistersManager::getOrCreateRegister("dllLoaderTest").regClass<LoadedClass>("loadedClass", Json::Value());
  }
} registration;

}  // namespace
