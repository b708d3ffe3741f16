#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "kernel/strategy/CompareStrategy.h"

namespace aps {
class SpecKey;
struct OperationCompareParameter;
}  // namespace aps

namespace torven {

// "compareByTags": operations carrying one of the configured tags (their
// own tags, not their work order's) come first. With no tag configured the
// rule never decides. The glass-line module creates it by this name with
// only "tags" set.
class OperationCompareByTags : public aps::CompareStrategy<aps::OperationCompareParameter> {
 public:
  bool natureLess(const aps::OperationCompareParameter& parameter) const override;
  // "tags", then "rule".
  void setBind(objweave::Binder* binder, bool decoding) override;

  bool carriesTag(const aps::Operation& operation) const;

  std::vector<std::string> tags;
};

// "sizeForSpec": orders operations by a numeric spec of their work orders,
// numbers by value (a 5 equals a 5.0). An operation whose work order lacks
// the spec as a number is left to the next rule (false both ways). Without a
// configured spec every pair answers true.
class OperationCompareBySpecSize : public aps::CompareStrategy<aps::OperationCompareParameter> {
 public:
  bool natureLess(const aps::OperationCompareParameter& parameter) const override;
  // "spec" ({"name", "key"}; absent or null: none), then "rule".
  void setBind(objweave::Binder* binder, bool decoding) override;

  // Whether the operation's work order carries the spec as a number, the
  // only operations this rule ranks.
  bool ranks(const aps::Operation& operation) const;

  boost::shared_ptr<aps::SpecKey> spec;
};

// "compareByDemandType": orders operations by the position of their work
// order's type in "typesOrder" (a type listed again keeps its first
// position); an unlisted type, or an operation without work order, ranks
// after every listed one. Always ascending: it binds no "rule".
class OperationCompareByDemandType : public aps::CompareStrategy<aps::OperationCompareParameter> {
 public:
  bool natureLess(const aps::OperationCompareParameter& parameter) const override;
  // "typesOrder" (required list of texts).
  void setBind(objweave::Binder* binder, bool decoding) override;

  unsigned rankOf(const aps::Operation& operation) const;

  std::vector<std::string> typesOrder;
  std::unordered_map<std::string, unsigned> typeRanks;
};

// Registration group "OperationCompareStrategies": its one global object
// registers the three rules while the plug-in loads.
struct OperationCompareStrategies {
  OperationCompareStrategies();
};

}  // namespace torven
