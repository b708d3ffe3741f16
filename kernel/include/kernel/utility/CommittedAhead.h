#pragma once

#include <cstddef>
#include <vector>

#include <boost/shared_ptr.hpp>

namespace aps {
class Operation;
class OperationSchedule;
}  // namespace aps

namespace kernel {

// Placements a post-process step commits before its chain's commit step
// does, so that the work the step places meanwhile (a successor, a partner,
// a predecessor placed again) meets them on the plan and never takes their
// time or breaks its link to them. The chain's commit step leaves a
// placement that stands on the plan as it is.
//
// When the chain refuses, the step's rollback takes them back: each leaves
// the plan with the neighbours' switch pieces it replaced, and its
// operation keeps the previous placement it had recorded. A chain refusing
// a placement nested in one of the step's runs (the successor it places,
// say) rolls the step back too; only what runs that have ended committed is
// taken back then, never the placement of the run still going on.
//
// Not shared between threads; one object per post-process step.
class CommittedAhead {
 public:
  // One run of the owning step's `process`, for its length.
  class Run {
   public:
    explicit Run(CommittedAhead& owner) : owner_(owner) { ++owner_.running_; }
    ~Run() { --owner_.running_; }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

   private:
    CommittedAhead& owner_;
  };

  CommittedAhead();
  ~CommittedAhead();

  // Commits the placement `operation` holds unless it stands on the plan
  // already. False when it holds none.
  bool commit(aps::Operation& operation);
  // Takes back, latest first, what the ended runs committed.
  void takeBack();
  // Forgets everything: the chain has committed.
  void forget() { committed_.clear(); }

 private:
  struct Entry {
    aps::Operation* operation;
    boost::shared_ptr<aps::OperationSchedule> placement;
    boost::shared_ptr<aps::OperationSchedule> previous;
    std::size_t run;  // how many runs were going on when it was committed
  };
  std::size_t running_ = 0;
  std::vector<Entry> committed_;
};

}  // namespace kernel
