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

// Lenient decoding of a configuration ignores keys that nothing binds, but a
// chain element whose class name nothing registered is not such a key:
// skipping it runs a chain the planner did not write (a misspelt solver gives
// a run that reports success with nothing planned). Called after a chain's
// "modules" list was decoded with the modules made from it, in order; throws
// a binding error "modules.<position> <name> miss register" for the first
// element that yielded no module.
void requireEveryModuleCreated(const objweave::Binder& binder, const std::vector<const Module*>& created);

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

  Data4Bind getData4Bind() const { return Data4Bind(); }

 private:
  std::vector<boost::shared_ptr<Module>> modules_;
};

}  // namespace libkestrel
