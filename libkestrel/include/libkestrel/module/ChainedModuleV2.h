#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "libkestrel/module/ChainedModule.h"
#include "libkestrel/module/Module.h"

namespace objweave {
class Binder;
}

namespace libkestrel {

// The chain kind a module holds among its own settings (a nested record under
// one of its keys) and runs as part of its work; it binds "modules" straight
// into itself. Runs like ChainedModule.
class ChainedModuleV2 : public Module {
 public:
  ChainedModuleV2();

  void setBind(objweave::Binder* binder, bool decoding);
  void addModule(boost::shared_ptr<Module> module);
  const std::vector<boost::shared_ptr<Module>>& getModules() const { return modules_; }

  Json::Value getJsonValue4Bind() const override;
  void processImp(ModuleData* data) override;
  bool writesResult() const override { return anyWritesResult(modules_); }

 private:
  std::vector<boost::shared_ptr<Module>> modules_;
};

}  // namespace libkestrel
