#pragma once

#include <list>

#include <boost/shared_ptr.hpp>

#include "kernel/kernel/ApsContext.h"

namespace algorithm {

// The backlog a run was asked to plan, given back to the context when a
// module that re-plans a finished plan through the backlog ends, however it
// ends: the result's key figures (asked for, covered, split pieces,
// changeovers) are taken over the backlog, and a module that left its own
// working list there, or none, would have them cover its last re-planning.
class BacklogGivenBack {
 public:
  explicit BacklogGivenBack(aps::ApsContext& context) : context_(context), backlog_(context.backlogOperations) {}
  ~BacklogGivenBack() { context_.backlogOperations = backlog_; }
  BacklogGivenBack(const BacklogGivenBack&) = delete;
  BacklogGivenBack& operator=(const BacklogGivenBack&) = delete;

 private:
  aps::ApsContext& context_;
  const std::list<boost::shared_ptr<aps::Operation>> backlog_;
};

}  // namespace algorithm
