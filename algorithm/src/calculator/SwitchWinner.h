#pragma once

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/obj/SwitchDur.h"

namespace algorithm {

// The rule every switch-over table lookup shares: rows are offered in the
// order the lookup visits them, the first matching row wins and a later one
// replaces it only with a strictly greater priority, so among equals the
// first visited stays. The answer shares the winner's ranges and extras with
// the table instead of copying them.
template <class Row>
class SwitchWinner {
 public:
  void offer(const Row& row) {
    if (!best_ || row.priority > best_->priority) best_ = &row;
  }

  const Row* best() const { return best_; }

  // Null when no row was offered.
  boost::shared_ptr<aps::SwitchDur::Result> answer() const {
    if (!best_) return boost::shared_ptr<aps::SwitchDur::Result>();
    auto result = boost::make_shared<aps::SwitchDur::Result>();
    result->first = aps::SwitchDur::Result::Switch(best_->prev.dur, best_->prev.allowedTimeRanges, best_->prev.extra);
    result->second = aps::SwitchDur::Result::Switch(best_->next.dur, best_->next.allowedTimeRanges, best_->next.extra);
    return result;
  }

 private:
  const Row* best_ = nullptr;
};

}  // namespace algorithm
