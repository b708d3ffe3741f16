#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "algorithm/localOptimizer/validator/AdjustValidator.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"

namespace algorithm_test {

// Refuses every trial and records, for each, the ids of the trial's
// operations in the order the trial left them on the plan, which shows the
// neighbour the trial named; counts the runs it was prepared for.
class TrialRecordingValidator : public algorithm::AdjustValidator {
 public:
  void init(const aps::ApsContext*) override { ++prepared; }
  bool validate(const Parameter& operations) const override {
    std::vector<const aps::Operation*> placed;
    for (const auto& operation : operations) placed.push_back(operation.get());
    std::stable_sort(placed.begin(), placed.end(), [](const aps::Operation* a, const aps::Operation* b) {
      return a->getSchedule()->beginTime() < b->getSchedule()->beginTime();
    });
    std::string order;
    for (const aps::Operation* operation : placed) order += (order.empty() ? "" : " ") + operation->getId();
    sequences.push_back(order);
    return false;
  }

  mutable std::vector<std::string> sequences;
  int prepared = 0;
};

// An optimiser kind with a validator a test adds.
template <class Kind>
class RecordedOptimizer : public Kind {
 public:
  void addValidator(const boost::shared_ptr<algorithm::AdjustValidator>& validator) {
    this->validators.push_back(validator);
  }
};

}  // namespace algorithm_test
