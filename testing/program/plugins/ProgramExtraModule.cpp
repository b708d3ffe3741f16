// A library that a run opens through "dllLoader" rather than "./plugins": its
// module can only be named by the elements after the loader.
#include <fstream>

#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "libkestrel/module/ModuleProcessor.h"
#include "objweave/Binder.h"

namespace {

// Leaves "extra.txt" behind as proof that it ran.
class ExtraMark : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  static const char* ClassName() { return "extraMark"; }
  void setBind(objweave::Binder*, bool) {}
  void processSpec(aps::ApsContext*) override { std::ofstream("extra.txt") << "ran"; }
};

struct Registration {
  Registration() { aps::RegistersManager::regist<ExtraMark>(aps::RegistersKey::MODULE); }
} registration;

}  // namespace
