#pragma once

#include <string>

#include "kernel/kernel/ApsContext.h"
#include "libkestrel/module/ModuleProcessor.h"

namespace objweave {
class Binder;
}

namespace algorithm {

// Loads the customer rule file of the run's input folder into the context's
// rule manager and puts the built-in usability rules (line, group line,
// routing limit, spec requests, availability) in the process-wide validator
// manager, which asks them for every candidate resource. The built-in rules
// are one set per process, kept alive here for as long as the validator
// manager may ask them; a later run puts back only those of the set the
// manager no longer holds, so no candidate is judged twice by one rule. It
// runs after the modules that set the input folder and writes no message of
// its own: a missing rule file is the rule manager's warning.
class ApsRuleLoader : public libkestrel::ModuleProcessor<aps::ApsContext, aps::ApsContext> {
 public:
  struct Data4Bind {
    // The rule file, inside the context's input folder.
    std::string fileName = "rules.json";

    void setBind(objweave::Binder* binder, bool decoding);
  };

  static const char* ClassName() { return "ruleLoader"; }

  ApsRuleLoader();
  explicit ApsRuleLoader(const Data4Bind& data);
  ~ApsRuleLoader() override;

  const Data4Bind& getData4Bind() const { return data_; }

  void processSpec(aps::ApsContext* context) override;

 private:
  Data4Bind data_;
};

}  // namespace algorithm
