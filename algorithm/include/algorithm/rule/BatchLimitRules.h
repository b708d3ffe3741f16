#pragma once

#include <cstdint>

#include "kernel/schedulesContainer/BatchLimitRule.h"

namespace objweave {
class Binder;
}

namespace algorithm {

// The library's answers to "may these operations share one load?". Each rule
// looks at one question only and keeps no state, so a timeline may ask one
// rule object from several worker threads at once. The three spec rules read
// the set-wide entry of their spec (key text = "key" + "name"); a set that
// carries no entry for it is judged as an empty one.

// Numeric values of the spec may spread by at most "maxDifference"; text
// values and empty entries are not numbers and take no part.
class BatchLimitRuleForNumSpec : public aps::BatchLimitRule {
 public:
  bool validate(const Parameter& parameter) const override;
  void setBind(objweave::Binder* binder, bool decoding) override;

  std::uint64_t maxDifference = 0;
};

// All text values of the spec must be equal; numeric values take no part.
class BatchLimitRuleForStrSpec : public aps::BatchLimitRule {
 public:
  bool validate(const Parameter& parameter) const override;
};

// The load must mix: at least one value must differ from the first one.
// Values are compared by their text, whatever their JSON kind, so 5 and "5"
// count as the same value and never make a mix on their own; empty entries
// are skipped.
class BatchLimitRuleForSpec : public aps::BatchLimitRule {
 public:
  bool validate(const Parameter& parameter) const override;
};

// No two operations of the load may make the same work-order product. An
// operation without a product has nothing to clash with.
class BatchLimitRuleForDifferenceProducts : public aps::BatchLimitRule {
 public:
  bool validate(const Parameter& parameter) const override;
  // No settings at all, not even the spec the other rules name.
  void setBind(objweave::Binder* binder, bool decoding) override;
};

}  // namespace algorithm
