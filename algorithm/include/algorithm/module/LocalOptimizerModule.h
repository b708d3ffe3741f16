#pragma once

#include <boost/shared_ptr.hpp>

#include "kernel/kernel/ApsContext.h"
#include "libkestrel/module/ModuleProcessor.h"

namespace objweave {
class Binder;
}

namespace algorithm {

class LocalOptimizer;

// "localOptimizer": improves a finished plan with the local search it owns,
// placed after a solver and before the result writer. Its settings are the
// search's keys; every binding starts the search anew from its defaults.
//
// The search runs forwards with a neutral operation order; its trials
// install their own strategies in the scheduling parameter. However the
// search ends, also by an exception, the planning window, the backlog
// (same operations, same order), the operation order, the resource ranking
// and the assign strategy come back as they were, so a later module of the
// chain plans as configured; the direction stays forwards, and the plan
// changes the search kept stay. A context without a scheduling parameter is
// a configuration error found before anything changes.
class LocalOptimizerModule : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  LocalOptimizerModule();
  ~LocalOptimizerModule() override;

  void setBind(objweave::Binder* binder, bool decoding);
  void processSpec(aps::ApsContext* context) override;

  const boost::shared_ptr<LocalOptimizer>& getOptimizer() const { return optimizer; }

 private:
  boost::shared_ptr<LocalOptimizer> optimizer;
};

}  // namespace algorithm
