#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

#include "kernel/kernel/ApsContext.h"
#include "libkestrel/module/ModuleProcessor.h"

namespace aps {
class ISwitchingTimeCalculator;
}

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
//
// Two preparations the step itself does not run are offered to plants whose
// switch-overs and gaps follow products: one works out every product pair's
// switch-over per resource in advance (one thread per resource) and installs
// the calculator placements then ask; the other drops an operation's own gap
// where the material linking it to a predecessor carries one. Which
// calculators they use is the plant variant's choice.
class Data4QEBPlastic : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  static const char* ClassName() { return "dataLoader4QEBPlastic"; }

  void setBind(objweave::Binder* binder, bool decoding);
  void processSpec(aps::ApsContext* context) override;

  void processLockedSequenceOperations(aps::ApsContext* context) const;
  void preProcessMinGapDurForOperations(aps::ApsContext* context) const;
  // Blocks until every resource's list is filled; the process-wide
  // calculator is replaced only when all workers succeeded.
  void preProcessSwitchDur(aps::ApsContext* context) const;

  // Name of the locked-sequences file, relative to the context's input folder.
  std::string lockedSequenceOperations = "lockedSequenceOperations.json";

 protected:
  // What works out the pairs in advance (asked from several threads at
  // once), and what placements ask afterwards: max-sum for both here.
  virtual boost::shared_ptr<aps::ISwitchingTimeCalculator> makePairCalculator() const;
  virtual boost::shared_ptr<aps::ISwitchingTimeCalculator> makePlacementCalculator() const;
};

}  // namespace algorithm
