#pragma once

#include <memory>
#include <string>

#include "objweave/Object.h"

namespace libkestrel {

class ModuleData;
class StatisticsContainer;

// One configurable step of a pipeline. Nobody calls a module's work directly:
// `process` wraps it with the data's dumps before and after, a statistics
// scope of its own, and a dump of the module's statistics, so every step of
// every chain leaves the same trace whatever it does; it also keeps the
// record of the outermost running module (`OutermostModule`), which tells a
// module run inside another one that its console output is not its own.
// Memory that runs out in a module's work (std::bad_alloc, from a worker
// thread through its future too) leaves `process` as a runtime error naming
// the innermost module and that memory ran out.
class Module : public objweave::Object {
 public:
  Module();
  ~Module() override;

  // The wrapper around `processImp`; not meant to be overridden.
  virtual void process(ModuleData* data);
  // The module's work.
  virtual void processImp(ModuleData* data) = 0;
  // The name the module was created under (as the configuration wrote it).
  virtual std::string getModuleName() const;

  // Whether a run of this module writes a result file (a plan, its text form,
  // a time boundary file). A chain without such a step plans for nobody, so
  // the program warns about it before running it.
  virtual bool writesResult() const { return false; }

  // The module's own statistics, written as "module_stat.json" after each run.
  StatisticsContainer& getStatistics() { return *statistics_; }

 private:
  std::unique_ptr<StatisticsContainer> statistics_;
};

}  // namespace libkestrel
