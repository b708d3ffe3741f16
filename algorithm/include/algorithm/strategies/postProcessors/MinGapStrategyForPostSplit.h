#pragma once

#include <boost/shared_ptr.hpp>

#include "kernel/strategy/PostProcessForSchedule.h"

namespace algorithm {

// Keeps idle gaps out of a resource's plan by deferring work. A placement
// that would begin later than the resource's earliest free time is refused
// and its operation parked in the selection cache under the resource, with
// the time it wanted to begin; a later placement that reaches that time
// without a gap releases the parked operations of the resource, which the
// selection then hands out before new work. An operation is deferred at
// most six times (the cache counts), so a gap that can never be closed does
// not cycle; after that its placements stand wherever they fall.
//
// The cache is shared with the context's operation selection: `init` puts
// this step's cache there, so only the step initialised last on a context
// is heard. For the same reason the step offers no copy: a copy would need
// a second cache the selection never reads. Placements made inside another
// placement (successors placed together with it) pass untouched. Refusing
// changes no operation, so the inherited rollback has nothing to undo.
//
// Cost per placement: the piece walk plus one cache update (a binary search
// and an insertion in the resource's parked list). Not locked: one assign
// helper on one thread.
class MinGapStrategyForPostSplit : public aps::PostProcessForSchedule {
 public:
  MinGapStrategyForPostSplit();
  ~MinGapStrategyForPostSplit() override;

  // No keys; every binding starts from a new empty cache.
  void setBind(objweave::Binder* binder, bool decoding) override;
  // Throws std::logic_error naming the step: see the class comment.
  PostProcessForSchedule* clone() const override;
  // 0 accept, 1 refuse (the operation is parked); never 2.
  kernel::ProcessStatus process(const Parameter& parameter) override;
  // The context's selection strategy takes this step's cache; the context
  // must have a scheduling parameter with a selection strategy
  // (std::invalid_argument otherwise).
  void init(aps::ApsContext* context) override;

  const boost::shared_ptr<aps::CacheForOperationSelection>& getCache() const { return cache_; }

 private:
  boost::shared_ptr<aps::CacheForOperationSelection> cache_;
  aps::ApsContext* context_ = nullptr;
};

}  // namespace algorithm
