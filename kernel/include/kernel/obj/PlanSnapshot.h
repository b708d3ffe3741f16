#pragma once

#include <map>
#include <memory>
#include <vector>

#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>

namespace aps {

class Operation;
class Resource;

// What re-planning a group of operations can change, kept so that it can be
// put back exactly: the plans of every resource the operations' candidates
// name and of every resource a placement on those plans stands on (the
// timeline, the free time, the plan object itself, the fixed timeline and
// the one saved for rollbackAdjust), every placement on those plans and of
// the operations (its pieces, the neighbours' switch pieces it carries or
// replaced, its combination and resources, what its last commit sized;
// each piece's resources, owner, operation, times, bounds, duration and
// extra), and for every operation
// met its current and saved placement and its candidates' plans.
//
// `restore` puts all of it back as the same objects, so whatever lists a
// piece by pointer lists it again, and it asks no free capacity: what was
// placed before is placed again even where a changeover or a frozen piece's
// neighbour moved in between. It is how a trial on the plan is undone; it
// is no way to move work. Placements made in between are dropped from the
// plans and from their operations (nothing uncounts them: a caller that
// counted them gives that back first), and the work they carried into
// neighbours goes with them. Work placed in between on a kept plan by an
// operation the snapshot did not keep makes `restore` throw
// std::logic_error naming it, before anything changes: keep every
// operation that may be placed. The snapshot holds the placements it kept
// alive until it goes.
//
// Cost: O(r + p) to keep and to restore, for r schedules on the kept
// timelines and p pieces of the kept placements; the free time is shared
// until a plan changes it. One thread, the one that re-plans.
class PlanSnapshot : private boost::noncopyable {
 public:
  explicit PlanSnapshot(const std::vector<Operation*>& operations);
  ~PlanSnapshot();

  // Puts everything kept back; once only (std::logic_error afterwards).
  void restore();

  // The operations whose placement and saved placement are kept: those
  // given and every one with a piece on a kept plan.
  std::vector<Operation*> operations() const;

 private:
  struct Plan;
  struct Piece;
  struct Placement;
  struct Held;

  std::vector<Plan> plans_;
  std::vector<Placement> placements_;
  std::vector<Piece> pieces_;
  std::vector<Held> held_;
  bool restored_ = false;
};

}  // namespace aps
