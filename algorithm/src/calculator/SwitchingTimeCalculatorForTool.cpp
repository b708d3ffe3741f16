/*
 * Looks up the changeover between the tools of two neighbouring schedules. getSwitchTime fetches
 * the resource combination of each side, pairs every previous tool with every next tool, and tests
 * each pair against all tool rows by resource id and group. Fitting rows of all pairs go to one
 * winner object, so a single answer comes out however many tools there are.
 */
#include "algorithm/calculator/SwitchingTimeCalculatorForTool.h"

#include <vector>

#include "calculator/SwitchWinner.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"

namespace algorithm {

namespace {

typedef aps::SwitchDur::ToolRecord ToolRow;

// The combination whose tools a neighbour uses. The kernel hands the
// neighbours' operation schedules themselves; a piece of one is followed to
// its owner. A placement without a combination has no tools (its own
// accessor would assert).
boost::shared_ptr<aps::CandidateResources> combinationOf(const aps::Schedule* schedule) {
  if (!schedule) return boost::shared_ptr<aps::CandidateResources>();
  if (const auto* own = dynamic_cast<const aps::OperationSchedule*>(schedule)) return own->getCandidateResources();
  const boost::shared_ptr<aps::OperationSchedule> owner = schedule->getOperationSchedule();
  return owner ? owner->getCandidateResources() : boost::shared_ptr<aps::CandidateResources>();
}

// A row without a group pattern accepts any group, which lets a row be written by resource id
// alone.
bool groupMatches(const boost::shared_ptr<std::string>& pattern, const std::string& value, const std::string& other) {
  return !pattern || aps::ISwitchingTimeCalculator::match(*pattern, value, other);
}

}  // namespace

boost::shared_ptr<aps::SwitchDur::Result> SwitchingTimeCalculatorForTool::getSwitchTime(
    const Parameter& parameter) const {
  SwitchWinner<ToolRow> winner;
  // These shared pointers are held through the loops so that the tool lists being walked stay
  // alive.
  const boost::shared_ptr<aps::CandidateResources> prevCombination = combinationOf(parameter.prev);
  const boost::shared_ptr<aps::CandidateResources> nextCombination = combinationOf(parameter.next);
  if (!prevCombination || !nextCombination || !parameter.switchDur) return winner.answer();
  const auto& rows = parameter.switchDur->toolSwitchDurs;
  // The work grows as previous tools times next tools times rows: 2 and 3 tools with 100 rows make
  // 600 tests.
  for (const aps::OperationSchedule::Candidate& prevTool : prevCombination->toolResources) {
    const aps::Resource* p = prevTool ? prevTool->resource().get() : nullptr;
    if (!p) continue;
    for (const aps::OperationSchedule::Candidate& nextTool : nextCombination->toolResources) {
      const aps::Resource* n = nextTool ? nextTool->resource().get() : nullptr;
      if (!n) continue;
      for (const boost::shared_ptr<ToolRow>& row : rows) {
        // All four patterns must fit. Each side passes its own value first and the opposite side's
        // second, so the arguments swap for the next side.
        if (match(row->prev.resourceId, p->resourceId, n->resourceId) &&
            match(row->next.resourceId, n->resourceId, p->resourceId) &&
            groupMatches(row->prev.resourceGroupId, p->groupId, n->groupId) &&
            groupMatches(row->next.resourceGroupId, n->groupId, p->groupId)) {
          winner.offer(*row);
        }
      }
    }
  }
  return winner.answer();
}

}  // namespace algorithm
