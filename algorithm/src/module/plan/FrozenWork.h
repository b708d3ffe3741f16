#pragma once

#include <set>
#include <vector>

namespace aps {
class ApsContext;
class Operation;
}  // namespace aps

namespace algorithm {

// The operations frozen in place: those whose pieces sit on a resource's
// fixed timeline, frozen input and the pieces the feedback module placed
// at the shop floor's reports alike. A step that takes the plan down and
// builds it again leaves them where they stand, since every plan starts
// from its fixed timeline and would hold them twice once placed again.
std::set<const aps::Operation*> frozenOperations(const aps::ApsContext& context);

// Takes `piece` off the fixed timelines of the context's resources (the
// timeline every plan starts from and each resource's list of its fixed
// pieces), so that it is placed work like any other: the first thing a step
// entitled to change frozen work does. The piece keeps its placement on the
// current plans; the caller takes it down. Nothing changes for a piece that
// is not frozen. A FrozenWork made before still counts the piece frozen.
void releaseFrozen(const aps::ApsContext& context, aps::Operation& piece);

// The one rule every step that takes work down follows: a frozen piece is
// never taken off its resource, moved, merged back into its parent,
// cancelled or placed again, and keeps its quantity. Two steps are entitled
// to change it, each only the pieces its input names: the feedback module
// placing a report on the piece (the floor's word stands over the plan's),
// and the cancellation module given the piece's id (a planner cancels
// exactly such pieces). Each releases the piece (releaseFrozen) and then
// handles it as any placed work. An operation whose split
// pieces include a frozen one "holds" frozen work: a step that would take
// the whole operation down takes down only its other pieces, and a step
// that can only move the operation whole leaves it where it is. The kernel
// holds every step to it: taking down, moving or re-sizing frozen work
// without a permit (kernel/obj/FrozenWorkGuard.h) ends the run.
//
// The set is read once from the resources' fixed timelines when the object
// is made; the fixed timelines never change during a run, so one object
// serves a whole module. A clone of the context shares its resources and
// operations, so either gives the same answer.
class FrozenWork {
 public:
  explicit FrozenWork(const aps::ApsContext& context);

  // Whether `operation` is a piece on a resource's fixed timeline.
  bool isFrozen(const aps::Operation& operation) const;
  // Whether `operation` is frozen or one of its split pieces is.
  bool holdsFrozen(const aps::Operation& operation) const;
  // The pieces of `operation` that may be taken down: its split pieces
  // less the frozen ones.
  std::vector<aps::Operation*> movablePieces(const aps::Operation& operation) const;
  // `operations` less the frozen ones, in their order.
  std::vector<aps::Operation*> movable(const std::vector<aps::Operation*>& operations) const;

 private:
  std::set<const aps::Operation*> frozen_;
};

}  // namespace algorithm
