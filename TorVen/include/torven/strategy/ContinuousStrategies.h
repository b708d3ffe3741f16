#pragma once

#include <cstddef>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "kernel/obj/SpecKey.h"
#include "kernel/strategy/BestMatchWithPrevStrategy.h"

namespace Json {
class Value;
}

namespace libkestrel {
class TimeSlot;
}

namespace aps {
class CandidateResource;
class Operation;
class OperationSchedule;
class Spec;
}  // namespace aps

namespace torven {

// "continuousForAnySpecGroup": prefers the operation whose work order carries
// every spec of one of the configured groups, so that production of a
// product family runs on without a break. Any group counts, not the
// best one: the first operand that matches wins the tie. A group's "value"
// members play no part, only the specs' names and keys. Answers 0 (first
// better), 1 (second better) or 2 (equal); "effectiveTime" is kept for the
// configuration and not consulted.
class ContinuousScheduleForSpecifySpec : public aps::BestMatchWithPrevStrategy {
 public:
  // The first group whose specs the operation's work order all carries; the
  // number of groups when none does (always so without a work order).
  std::size_t getMatchIndex(const aps::Operation* op) const;

  int compare(const aps::OperationSchedule* first, const aps::OperationSchedule* second) const override;
  int compare(const aps::Operation* first, const aps::Operation* second) const override;
  // "specs" (required), "effectiveTime".
  void setBind(objweave::Binder* binder, bool decoding) override;

  std::vector<std::vector<boost::shared_ptr<aps::Spec>>> specs;
  boost::shared_ptr<libkestrel::TimeSlot> effectiveTime;
};

// "continuousForSpecs": prefers the placement whose spec values equal those
// of the last schedule already on the candidate resource (continuous
// production without a changeover), optionally only while that last
// schedule ends within "effectiveTime". With "matchAll" a placement rates
// 1.0 when every configured spec continues, else 0.0; without it each spec
// rates on its own and the first spec that differs decides, earlier specs
// weighing more. The two ratings differ on purpose: an empty plan rates 1.0
// in the all-or-nothing form and all zeros spec by spec, and a spec without an
// expected value needs equal values in the all-or-nothing form but only
// their presence spec by spec.
class ContinuousScheduleForMultiSpec : public aps::BestMatchWithPrevStrategy {
 public:
  // A spec to continue, and the value it must have, when configured.
  class InnerSpec : public aps::SpecKey {
   public:
    // "name" (required), "key", "value" (absent or null: none expected).
    void setBind(objweave::Binder* binder, bool decoding);

    boost::shared_ptr<Json::Value> value;
  };

  double getCompareValue(const aps::Operation* op, const aps::CandidateResource* candidate) const;
  std::vector<double> getCompareValues(const aps::Operation* op, const aps::CandidateResource* candidate) const;
  // Over the operation's main candidates in list order: a candidate replaces
  // the best so far when any one position rates higher (not a lexicographic
  // maximum).
  std::vector<double> getBestCompareValues(const aps::Operation* op) const;
  int doCompareForMatchAll(const aps::OperationSchedule* first, const aps::OperationSchedule* second) const;
  int doCompareWithPriority(const aps::OperationSchedule* first, const aps::OperationSchedule* second) const;

  using aps::BestMatchWithPrevStrategy::getCompareValue;
  int compare(const aps::OperationSchedule* first, const aps::OperationSchedule* second) const override;
  int compare(const aps::Operation* first, const aps::Operation* second) const override;
  // "specs" (required), "effectiveTime", "matchAll", "tags".
  void setBind(objweave::Binder* binder, bool decoding) override;

  std::vector<InnerSpec> specs;
  bool matchAll = true;
  boost::shared_ptr<libkestrel::TimeSlot> effectiveTime;
};

}  // namespace torven
