#pragma once

#include <string>

#include "kernel/kernel/ApsContext.h"
#include "libkestrel/module/ModuleProcessor.h"

namespace objweave {
class Binder;
}

namespace algorithm {

// "dataLoader4QEBPlastic": the plastics plant's step after the standard data
// loader. Its planners fix some operations by hand; it reads their ids from
// the locked-sequences file in the context's input folder and marks every
// operation (split pieces included) with such an id as locked, so the
// solvers leave them where they are. Only the union of the listed ids
// matters; ids of no operation are ignored. A missing file means nothing is
// locked. A file that cannot be read or decoded fails the step before any
// operation is touched, so a bad file never leaves half a plant locked.
class Data4QEBPlastic : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  static const char* ClassName() { return "dataLoader4QEBPlastic"; }

  void setBind(objweave::Binder* binder, bool decoding);
  void processSpec(aps::ApsContext* context) override;

  void processLockedSequenceOperations(aps::ApsContext* context) const;

  // Name of the locked-sequences file, relative to the context's input folder.
  std::string lockedSequenceOperations = "lockedSequenceOperations.json";
};

}  // namespace algorithm
