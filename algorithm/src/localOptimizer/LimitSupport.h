#pragma once

#include <algorithm>
#include <list>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/Operation.h"

namespace aps {
struct AssignedResources;
class OperationSchedule;
}

namespace algorithm {
namespace limit_support {

typedef std::vector<boost::shared_ptr<aps::CandidateResource>> CandidateList;

// Forgets the neighbours' switch pieces the placement carries, so that
// taking it off the plan hands none of them back: they were computed
// without this placement.
void forgetCarriedPieces(aps::OperationSchedule& schedule);

// The operation's current schedule becomes its checkpoint: a copy without
// the neighbours' switch pieces the placement carried (cleared on both), so
// restoring the checkpoint never hands stale pieces back.
void saveSchedule(aps::Operation& operation);
// The same for `schedule`, a placement the operation held (it may hold none
// now).
void saveSchedule(aps::Operation& operation, const boost::shared_ptr<aps::OperationSchedule>& schedule);

// The candidates, each once in order of first appearance, of every valid
// combination (as the placement engine enumerates them, rules included)
// that `take` accepts; `assigned` narrows the main resource.
template <class Take>
CandidateList validCandidates(aps::Operation& operation, const aps::AssignedResources* assigned, Take take) {
  CandidateList kept;
  const std::list<boost::shared_ptr<aps::CandidateResource>> mains = operation.getMainCandidateResources();
  const std::list<boost::shared_ptr<aps::CandidateResource>> tools = operation.getToolCandidateResources();
  aps::CandidateResources::enumCandidateResources(
      &operation, mains, tools,
      [&kept, &take](const boost::shared_ptr<aps::CandidateResources>& combination, bool&) {
        const CandidateList all = combination->getAllResources();
        if (!take(all)) return true;
        for (const boost::shared_ptr<aps::CandidateResource>& candidate : all) {
          if (std::find(kept.begin(), kept.end(), candidate) == kept.end()) kept.push_back(candidate);
        }
        return true;
      },
      assigned, nullptr);
  return kept;
}

}  // namespace limit_support
}  // namespace algorithm
