#pragma once

#include "kernel/obj/UsabilityRuleParameter.h"
#include "libkestrel/xrule/RuleT.h"

namespace algorithm {

// Keeps the operations of one group (the input's group key) on one line: a
// candidate is refused when some original operation of the group is already
// placed, or can only be placed, on another line. The line to keep starts as
// the candidate's own; for a combined operation, which spans lines, it starts
// open and the first member that shows a line fixes it. An original member
// shows the lines of its placed pieces, or else those its main candidates
// offer; members that are pieces themselves are not judged. Work the shop
// floor reported stands on its resource whatever the group's line.
//
// Cost: one walk over the group's members and their pieces per candidate
// asked, so placing work of a large group grows with the group; in a plant
// whose resources have no line (kernel::OperationsGroupManager::linesInUse)
// it passes at once (BM_OutsourceGeneratedPlant places such groups).
class UsabilityRule4GroupLine : public libkestrel::RuleT<aps::UsabilityRuleParameter> {
 public:
  ~UsabilityRule4GroupLine() override;

  // True when the candidate may be used; `reason` is not written: a
  // refusal goes to the parameter's own reason list when it has one.
  bool validate(const aps::UsabilityRuleParameter& parameter, Json::Value* reason) const override;
};

}  // namespace algorithm
