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
  // `lenient` set, keys and module classes the register does not know are
  // ignored.
  ModuleExecutor(objweave::ClassRegisterBase* classRegister, const std::string& confPath, bool lenient);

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
