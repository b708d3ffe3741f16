#pragma once

#include <string>

#include "kernel/kernel/ApsContext.h"
#include "libkestrel/module/ModuleProcessor.h"

namespace objweave {
class Binder;
}

namespace algorithm {

// "timeBoundaryDumper": a snapshot of every operation's current record
// (windows included), grouped by work order and plan unit, that a chain may
// take at any step to see what the modules before it did to the windows.
// Each operation contributes its own record and then its pieces' records,
// all directly in its plan unit. The file name is required, so a chain that
// forgets it fails when it is read rather than writing an unnamed file; a
// context without a data dumper fails naming the module.
class TimeBoundDumper : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  static const char* ClassName() { return "timeBoundaryDumper"; }

  void setBind(objweave::Binder* binder, bool decoding);
  void processSpec(aps::ApsContext* context) override;
  bool writesResult() const override { return true; }

  // File name under the data dumper's folder.
  std::string resultFile;
};

}  // namespace algorithm
