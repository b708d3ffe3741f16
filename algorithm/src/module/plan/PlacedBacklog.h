#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace aps {
class ApsContext;
class Operation;
}  // namespace aps

namespace algorithm {

// Each backlog operation once, in backlog order.
std::vector<aps::Operation*> distinctBacklog(const aps::ApsContext& context);

// Whether a piece stands on a resource: it has a schedule with resources.
bool holdsPlacement(const aps::Operation& piece);

// The quantity of `operation` that its placed split pieces hold.
double placedQuantity(const aps::Operation& operation);

// Whether `operation` has units left to place, or a piece without a
// placement, while neither it nor any of its pieces carries a failure
// reason to say why.
bool shortWithoutReason(const aps::Operation& operation);

// What each backlog operation has placed: the quantity its split pieces hold
// on resources, taken before a step re-plans the backlog. A re-plan is no
// worse than the plan it replaces only when it places at least as much of
// every one of them (`placesAsMuch`); a re-plan that places a new operation
// by dropping work of another is worse.
//
// A step that re-plans copies of the pieces (a candidate plan of its own)
// counts the copies' units per operation in a tally, one entry per slot of
// `slotOf`, and asks `placesAsMuch(tally)`: the same rule, for plans that
// never reach the operations' own split pieces. O(operations) per question.
class PlacedBacklog {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  explicit PlacedBacklog(const aps::ApsContext& context);

  // Whether every operation counted places at least what it placed then.
  bool placesAsMuch() const;

  // The tally slot of a counted operation; npos for any other.
  std::size_t slotOf(const aps::Operation* operation) const;
  // The number of slots: a tally holds one entry per counted operation.
  std::size_t size() const { return placed_.size(); }
  // Whether the units a tally holds reach, slot by slot, what each counted
  // operation placed then. A tally of another size answers false.
  bool placesAsMuch(const std::vector<double>& tally) const;

 private:
  std::vector<const aps::Operation*> operations_;
  std::vector<double> placed_;
  std::unordered_map<const aps::Operation*, std::size_t> slots_;
};

}  // namespace algorithm
