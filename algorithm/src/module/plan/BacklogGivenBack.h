#pragma once

#include <list>

#include <boost/shared_ptr.hpp>

#include "kernel/kernel/ApsContext.h"

namespace algorithm {

// The context's backlog, given back when a step that re-plans through the
// backlog ends, however it ends. The adjustment modules hold it so that the
// result's key figures (asked for, covered, split pieces, changeovers), which
// are taken over the backlog, cover the plan the run was asked for and not
// the step's last working list; an optimiser's cloned re-planning holds it so
// that its solver run leaves the backlog as it found it.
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
