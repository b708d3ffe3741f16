#pragma once

#include <cstddef>
#include <vector>

#include <boost/shared_ptr.hpp>

namespace aps {

class Resource;
class Solution;

// On a resource that sizes its changeovers by the neighbours ("Dynamic" and
// the other non-static logics), a placement's setup and cleanup are judged
// against the pieces beside it when it is placed. Taking a placement back
// restores only the switch pieces that placement carried into its
// neighbours; a piece placed later, whose setup was judged against the one
// taken away, keeps that setup, and the pieces that now stand side by side
// may hold less changeover than the table asks for them.
//
// This pass asks the changeover table again for every pair of neighbours
// whose main resource is the plan's own and lengthens a setup (ending where
// it ended) or a cleanup (beginning where it began) that is shorter than the
// answer, where the plan's free time holds the longer piece. It never
// shortens a piece, a longer changeover breaking nothing, and never touches
// frozen or reported (locked) work. A pair it cannot mend stays as it is,
// with a WARN line naming it. It runs when a module's work has ended
// (`ApsContext::settle`), so searches and rollbacks inside a module never
// meet a piece it changed.
class ChangeoverRefresh {
 public:
  // Pieces lengthened on the current plans of `resources`.
  static std::size_t run(const std::vector<boost::shared_ptr<Resource>>& resources);
  // Pieces lengthened on `plan`; nothing on a plan whose resource sizes its
  // changeovers statically or has no table.
  static std::size_t run(Solution& plan);
};

}  // namespace aps
