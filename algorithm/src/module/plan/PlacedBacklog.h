#pragma once

#include <map>
#include <vector>

namespace aps {
class ApsContext;
class Operation;
}  // namespace aps

namespace algorithm {

// Each backlog operation once, in backlog order.
std::vector<aps::Operation*> distinctBacklog(const aps::ApsContext& context);

// Whether `operation` is left unplaced as the solvers count it: it holds no
// committed placement of its own and, when it is a whole operation, one of
// its split parts holds none or some of its quantity is left.
bool leftUnplaced(const aps::Operation& operation);

// What each backlog operation has placed: the quantity its split pieces hold
// on resources, taken before a step re-plans the backlog. A re-plan is no
// worse than the plan it replaces only when it places at least as much of
// every one of them (`placesAsMuch`); a re-plan that places a new operation
// by dropping work of another is worse.
class PlacedBacklog {
 public:
  explicit PlacedBacklog(const aps::ApsContext& context);

  // Whether every operation counted places at least what it placed then.
  bool placesAsMuch() const;

 private:
  std::map<const aps::Operation*, double> placed_;
};

}  // namespace algorithm
