// A test plug-in that registers a configurable class from a static
// initialiser, the way customer plug-ins add their classes when loaded.
#include <string>

#include "../probe/ProbeRegister.h"
#include "objweave/Binder.h"

namespace {

class PluginStrategy : public objweave::Object {
 public:
  std::string mode = "plugin-default";
  void setBind(objweave::Binder* binder, bool) { binder->bind("mode", mode, &mode); }
};

struct Registration {
  Registration() { probe::ProbeRegister::instance().regClass<PluginStrategy>("pluginStrategy", Json::Value()); }
} registration;

}  // namespace
