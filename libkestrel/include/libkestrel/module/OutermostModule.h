#pragma once

#include <atomic>

#include "libkestrel/utility/Singleton.h"

namespace libkestrel {

class Module;

// Which module's run the process is inside of: the outermost module that
// `Module::process` started and that has not ended. A module that runs
// another module (through `process`, or by calling its work directly, on the
// same context or on a clone, on the pipeline thread or on a worker) runs it
// inside its own run, so whatever the inner module shows the planner on the
// console is the outer module's business: a console progress bar is drawn
// only by the module that holds the place, or when no module holds it (a
// module's work called outside any pipeline). Callers that run modules need
// not know about it; `Module::process` keeps it.
//
// Chains only group steps: a chain (`ChainedModule`, `ChainedModuleV2`)
// never takes the place, so the steps of a chain in a chain are outermost
// in turn. A module whose whole work is one run of another module may hand
// its place to it (`HandOver`), so that run shows as its own.
//
// Process-wide because plug-ins and both shared libraries run modules, and
// the record lives in a function-local static of an inline template
// (`libkestrel::Singleton`), so every copy of the framework reaches one. It
// is one atomic pointer: taken and given back on the thread that runs the
// outer module, read from any thread (the greedy solver's workers, a local
// search's scoring tasks). One pipeline runs per process; a second module
// started on another thread while one holds the place counts as nested.
class OutermostModule {
 public:
  // Held by `Module::process` around a module's work: takes the place when
  // no module holds it and gives it back when it ends, by exception too.
  class Scope {
   public:
    explicit Scope(const Module& module);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    // Whether this scope took the place: its module is the outermost one.
    bool claimed() const { return claimed_ != nullptr; }

   private:
    const Module* claimed_;
  };

  // While it lives, `to` holds the place when `from` held it; `from` holds
  // it again afterwards. Does nothing when `from` did not hold the place.
  class HandOver {
   public:
    HandOver(const Module& from, const Module& to);
    ~HandOver();
    HandOver(const HandOver&) = delete;
    HandOver& operator=(const HandOver&) = delete;

   private:
    const Module* from_;
  };

  // The module holding the place; null while no module runs.
  static const Module* holder() { return place().load(); }
  // Whether `module` runs inside another module's run.
  static bool isNested(const Module& module) {
    const Module* outer = holder();
    return outer != nullptr && outer != &module;
  }

 private:
  struct Place {
    std::atomic<const Module*> holder{nullptr};
  };
  static std::atomic<const Module*>& place() { return Singleton<Place>::instance().holder; }
};

}  // namespace libkestrel
