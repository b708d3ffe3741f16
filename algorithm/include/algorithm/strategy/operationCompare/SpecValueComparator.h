#pragma once

#include <boost/shared_ptr.hpp>

#include "kernel/strategy/CompareStrategy.h"

namespace aps {
class SpecKey;
struct OperationCompareParameter;
}  // namespace aps

namespace algorithm {

// "valueForSpec": orders operations by the value of one configured spec, in
// the JSON library's order (by type first, then by value), so numbers and
// texts of one spec each sort naturally and never mix by accident. An
// operation that lacks the spec is left to the next rule (false both ways).
// Without a configured spec every pair answers true, as the rule always
// has; the kernel's sort tolerates it.
class OperationCompareBySpecValue : public aps::CompareStrategy<aps::OperationCompareParameter> {
 public:
  bool natureLess(const aps::OperationCompareParameter& parameter) const override;
  // "spec" ({"name", "key"}; absent or null: none), then "rule".
  void setBind(objweave::Binder* binder, bool decoding) override;

  boost::shared_ptr<aps::SpecKey> spec;
};

}  // namespace algorithm
