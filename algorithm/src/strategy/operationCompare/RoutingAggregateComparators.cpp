#include "algorithm/strategy/operationCompare/RoutingAggregateComparators.h"

#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>

#include "kernel/manager/FulfillmentManager.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/strategy/OperationCompareParameter.h"
#include "kernel/strategy/ReKeyScopes.h"

namespace algorithm {

namespace {

using boost::posix_time::ptime;

const std::string kFinished = "finished";
// Glass pieces cut to match others; their state says nothing about how far
// the work before an operation has come.
const std::string kHollowMatchPiece = "中空配片";
const std::string kLaminateMatchPiece = "夹层配片";

// The latest end among the routing predecessors; none when there is no
// predecessor or one has no placement (a placement without work pieces has
// no end either).
boost::optional<ptime> latestPrevEnd(const aps::Operation& operation) {
  const boost::shared_ptr<std::vector<aps::Operation*>>& prevs = operation.getPrev4Routing();
  if (!prevs || prevs->empty()) return boost::none;
  bool found = false;
  ptime latest;
  for (const aps::Operation* prev : *prevs) {
    if (!prev) return boost::none;
    const boost::shared_ptr<aps::OperationSchedule>& schedule = prev->getSchedule();
    if (!schedule || schedule->getWorkSchedules().empty()) return boost::none;
    const ptime& end = schedule->endTime();
    if (!found || latest < end) latest = end;
    found = true;
  }
  return latest;
}

typedef std::unordered_set<const aps::Operation*> Path;

// Appends the direct predecessors of `operation` reached by real links, then
// what each of them reaches, depth by depth along each path.
void collectPrevs(const aps::Operation& operation, const kernel::FulfillmentManager& links, Path& path,
                  std::vector<const aps::Operation*>& collected) {
  const boost::shared_ptr<std::vector<aps::Operation*>>& prevs = operation.getPrev4Routing();
  if (!prevs) return;
  const std::size_t begin = collected.size();
  for (const aps::Operation* prev : *prevs) {
    if (!prev || path.count(prev) || links.isVirtual(prev, &operation)) continue;
    collected.push_back(prev);
  }
  const std::size_t end = collected.size();
  for (std::size_t i = begin; i < end; ++i) {
    const aps::Operation* prev = collected[i];
    // An operation listed twice is followed once per listing, like any
    // second path; only the operations on the current path are refused.
    const bool entered = path.insert(prev).second;
    collectPrevs(*prev, links, path, collected);
    if (entered) path.erase(prev);
  }
}

double finishedShare(const aps::Operation& operation) {
  std::vector<const aps::Operation*> collected;
  Path path{&operation};
  collectPrevs(operation, kernel::FulfillmentManager::instance(), path, collected);
  std::size_t counted = 0;
  std::size_t finished = 0;
  for (const aps::Operation* prev : collected) {
    if (prev->hasTag(kHollowMatchPiece) || prev->hasTag(kLaminateMatchPiece)) continue;
    ++counted;
    if (prev->hasTag(kFinished)) ++finished;
  }
  return counted == 0 ? 0.0 : static_cast<double>(finished) / static_cast<double>(counted);
}

}  // namespace

bool OperationCompareByPrevBeginTime::natureLess(const aps::OperationCompareParameter& parameter) const {
  const boost::optional<ptime> first = latestPrevEnd(*parameter.first);
  if (!first) return false;
  const boost::optional<ptime> second = latestPrevEnd(*parameter.second);
  return second && *first < *second;
}

bool OperationCompareByPrevFinished::natureLess(const aps::OperationCompareParameter& parameter) const {
  return finishedShare(*parameter.first) < finishedShare(*parameter.second);
}

// The predecessors' end changes when a predecessor is placed, and an
// operation without it gets no decision; shares read tags and links, which
// planning leaves alone.
const bool kRoutingAggregateScopesDeclared = [] {
  aps::ReKeyScopes& scopes = aps::ReKeyScopes::instance();
  scopes.declare<OperationCompareByPrevBeginTime>(
      {aps::ReKeyScope::kSuccessors, [](const aps::Operation& operation) { return bool(latestPrevEnd(operation)); }});
  scopes.declare<OperationCompareByPrevFinished>({});
  return true;
}();

}  // namespace algorithm
