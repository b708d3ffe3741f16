#pragma once

#include <map>
#include <string>

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>

#include "libkestrel/module/ChainedModule.h"
#include "objweave/ClassRegister.h"

namespace libkestrel {

// A second reader of module configurations, offered to callers that assemble
// pipelines from named modules ("named_modules" plus a "chained_module" list
// of names), a "modules" chain or a single "mainModule". It is itself the
// class register its forms decode with.
class ModuleLoader : public objweave::ClassRegister {
 public:
  ModuleLoader();

  void loadFile(boost::filesystem::path path);
  void loadJson(const Json::Value& value);
  std::map<std::string, boost::shared_ptr<Module>> loadNamedModules(const Json::Value& value);
  Module* loadOneModule(const Json::Value& value);
  ChainedModule* loadOneChainModule(const Json::Value& value);
  ChainedModule* loadChainedModule(const Json::Value& value);
  void loadJsonV2(const Json::Value& value, objweave::ClassRegisterBase* classRegister);

  const std::map<std::string, boost::shared_ptr<Module>>& getNamedModules() const { return namedModules_; }
  const boost::shared_ptr<Module>& getMainModule() const { return mainModule_; }

 private:
  std::map<std::string, boost::shared_ptr<Module>> namedModules_;
  boost::shared_ptr<Module> mainModule_;
  // The file being loaded, for error messages; empty for JSON given directly.
  std::string source_;
};

}  // namespace libkestrel
