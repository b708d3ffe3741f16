#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "libkestrel/xrule/FailReason.h"

namespace libkestrel {

class RuleReason;
class RuleValidatorReason;
class SimpleValidatorReason;

// Everything several rule validators found wrong with one examined object,
// kept per validator in the order they ran. Validating code fills the fields
// directly. An entry whose validator reason is null counts nothing and
// renders as null; nothing here dereferences a null pointer.
class ValidatorReason : public FailReason {
 public:
  using Entry = std::pair<std::string, boost::shared_ptr<RuleValidatorReason>>;

  ValidatorReason() = default;
  explicit ValidatorReason(std::string refObject) : refObj(std::move(refObject)) {}

  // "refObj" and "ruleValidatorReasonList" (null when there is no entry).
  Json::Value getJsonValueInfo() const override;
  // "refObj" and "rulesBreak", every entry's flat objects in order (absent
  // when there are none); validator names do not appear.
  virtual Json::Value getJsonValueInfoV2() const;

  uint64_t getFailedReasonCount() const;
  std::vector<boost::shared_ptr<RuleReason>> getFailedReasons() const;
  // Rule names with the detail's "reasonStr" text (empty when the detail or
  // a string "reasonStr" is missing).
  boost::shared_ptr<SimpleValidatorReason> toSimple() const;

  std::string refObj;
  std::vector<Entry> entries;
};

}  // namespace libkestrel
