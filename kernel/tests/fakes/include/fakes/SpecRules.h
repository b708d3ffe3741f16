#pragma once

#include <string>

#include <json/value.h>

#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistersManager.h"
#include "kernel/obj/Spec.h"
#include "kernel/schedulesContainer/BatchLimitRule.h"

namespace fakes {

// Batch limit rules over the set-wide entry of the spec they name, standing
// in for the algorithm library's kinds. Each counts how often it was asked.
class SpecRule : public aps::BatchLimitRule {
 public:
  SpecRule() { specKey.name = "colour"; }
  mutable int asked = 0;

 protected:
  const std::vector<aps::Spec*>* entry(const Parameter& parameter) const {
    ++asked;
    const auto found = parameter.specs.find(aps::specKeyText(specKey));
    return found == parameter.specs.end() ? nullptr : &found->second;
  }
};

// True when every value of the entry is the same (and when there is none):
// an assembly rule "one colour per load".
class SameValueRule : public SpecRule {
 public:
  bool validate(const Parameter& parameter) const override {
    const std::vector<aps::Spec*>* specs = entry(parameter);
    if (!specs) return true;
    for (const aps::Spec* spec : *specs) {
      if (spec->value != specs->front()->value) return false;
    }
    return true;
  }
};

// True when two values of the entry are equal: a forbidden one-time rule
// "two of one colour never at once".
class SharedValueRule : public SpecRule {
 public:
  bool validate(const Parameter& parameter) const override {
    const std::vector<aps::Spec*>* specs = entry(parameter);
    if (!specs) return false;
    for (std::size_t i = 0; i < specs->size(); ++i) {
      for (std::size_t j = i + 1; j < specs->size(); ++j) {
        if ((*specs)[i]->value == (*specs)[j]->value) return true;
      }
    }
    return false;
  }
};

// The two rules under names a resource record can use, once per process.
inline void registerSpecRules() {
  static const bool once = [] {
    objweave::ClassRegister& rules = aps::RegistersManager::getOrCreateRegister(aps::RegistersKey::BATCH_LIMIT_RULE);
    rules.regClass<SameValueRule>("testSameValue");
    rules.regClass<SharedValueRule>("testSharedValue");
    return true;
  }();
  (void)once;
}

// A spec of `name` with a text value, for work orders and candidate records.
inline aps::Spec makeSpec(const std::string& name, const std::string& value, const std::string& key = "") {
  aps::Spec spec;
  spec.name = name;
  spec.key = key;
  spec.value = Json::Value(value);
  return spec;
}

}  // namespace fakes
