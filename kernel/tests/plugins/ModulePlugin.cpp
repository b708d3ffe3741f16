// A test plug-in that registers a pipeline module in the process-wide
// registry when it is loaded, as customer plug-ins add their modules.
#include <string>

#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "libkestrel/module/Module.h"
#include "objweave/Binder.h"

namespace {

class PluginModule : public libkestrel::Module {
 public:
  static const char* ClassName() { return "pluginModule"; }

  std::string label = "plugin-default";
  void setBind(objweave::Binder* binder, bool) { binder->bind("label", label, &label); }
  void processImp(libkestrel::ModuleData*) override {}
};

struct Registration {
  Registration() { aps::RegistersManager::regist<PluginModule>(aps::RegistersKey::MODULE); }
} registration;

}  // namespace

// What the plug-in reaches as the registry and as the module key, for the test
// to compare with what it reaches itself.
extern "C" void* modulePluginRegistry() { return &aps::RegistersManager::instance(); }

extern "C" const void* modulePluginModuleKey() { return &aps::RegistersKey::MODULE; }
