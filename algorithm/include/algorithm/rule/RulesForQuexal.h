#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "kernel/kernel/ApsObject.h"
#include "objweave/Object.h"

namespace aps {
class SchedulingParameter;
}

namespace objweave {
class Binder;
}

namespace algorithm {

class ApsSolver4Rule;

// "rulesForQuexal": the Quexal customer's rule set, one entry of the rule
// file. From its settings it builds the whole planning set-up of the
// customer's solver: a scheduling parameter whose placements are ranked by
// one schedule comparator (the continue rules in their continue mode, then
// the header comparators or, without any, "earlistBeginTime", then the
// scheduling strategies), whose operations are chosen by the Quexal
// selection strategy on a copy of that comparator with the
// consolidated-scheduling rules of "rules", and whose assign strategy is
// "Last" unless the settings name another; and a rule solver around a fixed
// splitting helper (the Quexal pre-split before, minimum gap, shift split,
// clean-in-place split and make-effective after each placement). The
// customer line always plans forwards: a "scheduleDirection" is read and
// then overruled.
//
// Schedule comparators and the rules of the "rules" list are named through
// the decoder's register only while this binds; the register is restored
// afterwards, also on error. A second decoding builds everything anew and
// appends to "rules".
class RulesForQuexal : public objweave::Object, public aps::ApsObject {
 public:
  // The helper no key changes.
  static const char* const kAssignHelper;

  RulesForQuexal();
  ~RulesForQuexal() override;

  // Keys: the scheduling parameter's ("sortStrategyForResource",
  // "sortStrategyForOperation", "assignStrategyForOperation", "beginTime",
  // "endTime", "scheduleDirection"), "operationContinueRulesV2",
  // "bestScheduleComparatorForHeader", "scheduleStrategys", "rules" (lists,
  // empty when absent). An encoding binder writes the parameter's keys.
  void setBind(objweave::Binder* binder, bool decoding);
  // Nothing to prepare: everything is built while decoding.
  void init(aps::ApsContext* context) override;

  const boost::shared_ptr<ApsSolver4Rule>& getSolver() const { return solver_; }
  const boost::shared_ptr<aps::SchedulingParameter>& getSchedulingParameter() const { return parameter_; }
  const std::vector<boost::shared_ptr<objweave::Object>>& getRules() const { return rules_; }

 private:
  boost::shared_ptr<ApsSolver4Rule> solver_;
  boost::shared_ptr<aps::SchedulingParameter> parameter_;
  std::vector<boost::shared_ptr<objweave::Object>> rules_;
};

}  // namespace algorithm
