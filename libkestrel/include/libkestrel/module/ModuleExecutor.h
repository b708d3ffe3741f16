#pragma once

#include <memory>
#include <string>

#include "libkestrel/module/ChainedModule.h"

namespace objweave {
class ClassRegisterBase;
}

namespace libkestrel {

// Turns a configuration file into one root chain and runs it on a fresh
// module data object whose dump tree starts at "dump/" under the working
// directory. Every pipeline run enters here.
class ModuleExecutor {
 public:
  // Reads and binds `confPath` with the modules of `classRegister`; with
  // `lenient` set, keys that nothing binds are ignored. A class name that no
  // register holds, in any list at any depth, fails the reading either way,
  // with the list element's key path ("conf.json.modules.0.<key>.<index>").
  ModuleExecutor(objweave::ClassRegisterBase* classRegister, const std::string& confPath, bool lenient);

  // Whether a run of the root chain writes a result file (Module::writesResult).
  bool writesResult() const { return chain_->writesResult(); }

  // Runs the root chain on a new Data, after deleting the previous dump tree.
  template <class Data>
  void process() {
    Data data;
    prepareDumpDir(data);
    chain_->processImp(&data);
  }

 private:
  static void prepareDumpDir(ModuleData& data);

  std::shared_ptr<ChainedModule> chain_;
};

}  // namespace libkestrel
