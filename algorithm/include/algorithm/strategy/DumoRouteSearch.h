#pragma once

#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace aps {
class Operation;
}

namespace algorithm {

// The two routing questions of the coating-first rule on glass lines: which
// "#GH" operation an operation leads to, and whether a coating ("膜系")
// operation lies downstream of one. Both are depth-first searches over the
// routing successors in their order that stop at the first hit.
//
// One object is one memo: every operation is expanded at most once for each
// question over the object's whole life, so a solver that asks about every
// operation of a run walks each routing link once, however the routings
// share their tails (a diamond of thirty levels has 2^30 paths but sixty
// operations). A successor that is still on the search path closes a cycle
// and counts as "not found", so a looping routing ends. The walk keeps its
// own stack, so routings of any length fit. The operations visited are held
// until the object goes, so no memo entry can come to stand for another
// operation that reuses a freed address. Not for use by two threads at once;
// a memo is only valid while the routings it has seen do not change.
class DumoRouteSearch {
 public:
  DumoRouteSearch();
  ~DumoRouteSearch();
  DumoRouteSearch(const DumoRouteSearch&) = delete;
  DumoRouteSearch& operator=(const DumoRouteSearch&) = delete;

  // `operation` itself when it is a GH operation, else the first GH
  // operation a successor leads to; null when there is none.
  const aps::Operation* gh(const aps::Operation* operation);
  // Whether some operation after `operation` in its routing (not the
  // operation itself) is a coating operation.
  bool nextHasDumo(const aps::Operation* operation);

  // Operations expanded so far, both questions together.
  std::size_t expanded() const { return expanded_; }

  // The id that names the step ends with "#GH"; a split part is named by its
  // parent's id.
  static bool isGH(const aps::Operation& operation);
  // The operation holds a spec named "膜系".
  static bool isDumo(const aps::Operation& operation);

 private:
  struct Entry {
    bool done = false;
    const aps::Operation* found = nullptr;
  };
  typedef std::unordered_map<const aps::Operation*, Entry> Memo;

  const aps::Operation* search(const aps::Operation* start, Memo& memo, bool forGH);
  void keep(const aps::Operation* operation);

  Memo gh_;
  Memo dumo_;
  std::vector<boost::shared_ptr<const aps::Operation>> kept_;
  std::size_t expanded_ = 0;
};

}  // namespace algorithm
