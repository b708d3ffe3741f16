#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "libkestrel/module/Module.h"

namespace objweave {
class Binder;
}

namespace libkestrel {

// Runs the steps of either chain kind: each step in a dump directory of
// its own (index, "_", name) between "Start module" and "End module" lines.
void runChain(const std::vector<boost::shared_ptr<Module>>& modules, ModuleData* data);

// Whether any step of either chain kind writes a result, at any depth.
bool anyWritesResult(const std::vector<boost::shared_ptr<Module>>& modules);

// Refuses the "modules" list of either chain kind being decoded when it is
// missing ("modules not found"), not a list ("modules should be a object
// array") or holds an element that is not an object ("modules.<i> should be a
// object"). The list binding names its key twice for these three.
void refuseMalformedModuleList(const objweave::Binder& binder);

// An ordered list of modules run on one data object; the root chain of a
// configuration ("modules" of conf.json). Bound in the record form: the
// record's "modules" list is built first, then the chain from the record.
class ChainedModule : public Module {
 public:
  struct Data4Bind {
    std::vector<boost::shared_ptr<Module>> modules;
    void setBind(objweave::Binder* binder, bool decoding);
  };

  ChainedModule();
  explicit ChainedModule(const Data4Bind& data);

  void addModule(boost::shared_ptr<Module> module);
  const std::vector<boost::shared_ptr<Module>>& getModules() const { return modules_; }

  // A chain does not write its list back.
  Json::Value getJsonValue4Bind() const override;
  void processImp(ModuleData* data) override;
  bool writesResult() const override { return anyWritesResult(modules_); }

  Data4Bind getData4Bind() const { return Data4Bind(); }

 private:
  std::vector<boost::shared_ptr<Module>> modules_;
};

}  // namespace libkestrel
