#pragma once

#include <string>

#include "libkestrel/module/Module.h"

namespace objweave {
class Binder;
}

namespace libkestrel {

// A pipeline step that writes the statistics container current at that point
// of the run to a configured file, so a chain can snapshot its statistics
// where the planner wants them.
class CommonModuleStatDumper : public Module {
 public:
  struct Data4Bind {
    std::string file;
    void setBind(objweave::Binder* binder, bool decoding);
  };

  explicit CommonModuleStatDumper(const Data4Bind& data);

  void processImp(ModuleData* data) override;

  const Data4Bind& getData4Bind() const { return data_; }

 private:
  Data4Bind data_;
};

}  // namespace libkestrel
