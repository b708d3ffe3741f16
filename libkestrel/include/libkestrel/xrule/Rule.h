#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "objweave/Object.h"

namespace libkestrel {

// A configurable check, created by name from a class register and bound
// from JSON. The counters are atomic because rule validators run rules on
// worker threads and count every pass and failure; the flags let a validator
// treat a rule specially (`blackRule`) or skip it (`enabled`).
class Rule : public virtual objweave::Object {
 public:
  ~Rule() override;

  // The name the rule was created under.
  virtual std::string dumpStr();

  std::atomic<uint32_t> passCount{0};
  std::atomic<uint32_t> failCount{0};
  // Rule validators file rules with a non-zero level apart; the rule loader
  // only logs the level of a rule file and leaves this at 0.
  int32_t level = 0;
  bool blackRule = false;
  bool enabled = true;
};

}  // namespace libkestrel
