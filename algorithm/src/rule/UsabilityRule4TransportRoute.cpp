/*
 * Refuses a candidate resource when moving goods to or from a routing neighbour takes as long as
 * maxDur_ or longer. validate goes through the predecessors first and then the successors, and
 * stops at the first neighbour that does not fit. A placed neighbour is measured on the resource
 * it has; for an unplaced one, a single main candidate within reach is enough. Links that the
 * fulfillment manager calls virtual are left out. Reasons are collected per neighbour and handed
 * over only if that neighbour fails.
 */
#include "algorithm/rule/UsabilityRule4TransportRoute.h"

#include <string>
#include <vector>

#include "kernel/manager/FulfillmentManager.h"
#include "kernel/manager/TransportationDurMgr.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "libkestrel/time/TimeFormat.h"

namespace algorithm {

namespace {

typedef boost::posix_time::time_duration Duration;

const aps::Operation* rootOf(const aps::Operation* operation) {
  // Goes up one level only: the parent of a split piece, or the operation itself when it has no
  // parent.
  const boost::shared_ptr<aps::Operation> parent = operation->getParentOperationPtr();
  return parent ? parent.get() : operation;
}

std::string resourceIdOf(const aps::CandidateResource* candidate) {
  const boost::shared_ptr<aps::Resource> resource = candidate ? candidate->resource() : nullptr;
  return resource ? resource->resourceId : std::string();
}

// Strict: a not-a-date-time duration is never within the limit.
bool within(const Duration& measured, const Duration& limit) { return measured < limit; }

Duration transport(const std::string& from, const std::string& to) {
  // The first argument is the same "*" for every question, so the answer varies only with the two
  // resource ids.
  return aps::TransportationDurMgr::instance().getTransportationDur("*", from, to);
}

// The routing neighbours to judge: the operation's own list, or, when that
// list is empty, its root's. Null when there is none to judge.
const std::vector<aps::Operation*>* neighbours(const boost::shared_ptr<std::vector<aps::Operation*>>& own,
                                               const boost::shared_ptr<std::vector<aps::Operation*>>& root) {
  // A null own list ends the matter at once; the root is asked only when the own list exists but
  // is empty.
  if (!own) return nullptr;
  if (!own->empty()) return own.get();
  if (!root || root->empty()) return nullptr;
  return root.get();
}

void appendAll(Json::Value* sink, std::vector<Json::Value>& records) {
  // Without a sink the records are dropped; with one they are moved out, so the vector must not be
  // read afterwards.
  if (!sink) return;
  for (Json::Value& record : records) sink->append(std::move(record));
}

}  // namespace

// The limit is 99 hours. As within is strict, 98:59:59 passes and exactly 99:00:00 is refused.
UsabilityRule4TransportRoute::UsabilityRule4TransportRoute() : maxDur_(99, 0, 0) {}

UsabilityRule4TransportRoute::~UsabilityRule4TransportRoute() = default;

bool UsabilityRule4TransportRoute::validate(const aps::UsabilityRuleParameter& parameter, Json::Value*) const {
  const boost::shared_ptr<aps::CandidateResource>& candidate = parameter.candidateResource;
  const aps::Operation* operation = parameter.operation;
  if (!operation || !candidate) return true;
  const aps::Operation* root = rootOf(operation);
  const std::string here = resourceIdOf(candidate.get());
  const kernel::FulfillmentManager& links = kernel::FulfillmentManager::instance();
  // The operation need not be placed yet, so the gap is measured as if it stood on this candidate
  // with no tools beside it.
  aps::CandidateResources alone(candidate, {});

  if (const std::vector<aps::Operation*>* prevs =
          neighbours(operation->getPrev4Routing(), root->getPrev4Routing())) {
    for (const aps::Operation* prev : *prevs) {
      // The link is asked for between the roots and in flow order, the earlier operation first;
      // the successor loop below keeps the same order.
      if (links.isVirtual(rootOf(prev), root)) continue;
      if (const boost::shared_ptr<aps::OperationSchedule>& placed = prev->getSchedule()) {
        // A placed predecessor is measured with getGap, which gets both operations and the trial
        // resources, not with the plain transport time used for unplaced ones.
        const Duration gap = prev->getGap(operation, &alone, true);
        if (within(gap, maxDur_)) continue;
        if (parameter.failedReasons) {
          parameter.failedReasons->append(genReason(placed->mainResource().get(), candidate.get(), candidate, gap));
        }
        return false;
      }
      bool satisfied = false;
      std::vector<Json::Value> records;
      for (const boost::shared_ptr<aps::CandidateResource>& from : prev->getMainCandidateResources()) {
        const Duration gap = transport(resourceIdOf(from.get()), here);
        if (within(gap, maxDur_)) {
          satisfied = true;
          break;
        }
        records.push_back(genReason(from.get(), candidate.get(), candidate, gap));
      }
      // Records of distant candidates are thrown away once one candidate is near enough. A
      // predecessor without main candidates is never satisfied and is refused with no record.
      if (satisfied) continue;
      appendAll(parameter.failedReasons, records);
      return false;
    }
  }

  const std::vector<aps::Operation*>* nexts = neighbours(operation->getNext4Routing(), root->getNext4Routing());
  if (!nexts) return true;
  for (const aps::Operation* next : *nexts) {
    if (links.isVirtual(root, rootOf(next))) continue;
    if (const boost::shared_ptr<aps::OperationSchedule>& placed = next->getSchedule()) {
      // A successor that is already placed refuses without writing a reason, unlike a placed
      // predecessor.
      if (!within(transport(here, resourceIdOf(placed->mainResource().get())), maxDur_)) return false;
      continue;
    }
    const std::list<boost::shared_ptr<aps::CandidateResource>>& tos = next->getMainCandidateResources();
    bool satisfied = false;
    std::vector<Json::Value> records;
    for (const boost::shared_ptr<aps::CandidateResource>& to : tos) {
      const Duration gap = transport(here, resourceIdOf(to.get()));
      if (within(gap, maxDur_)) {
        // The loop runs on after a match; the records it still collects are dropped below because
        // satisfied is set.
        satisfied = true;
      } else {
        records.push_back(genReason(candidate.get(), to.get(), candidate, gap));
      }
    }
    // A successor without main candidates sets no limit, whereas a predecessor without them
    // refuses.
    if (tos.empty() || satisfied) continue;
    appendAll(parameter.failedReasons, records);
    return false;
  }
  return true;
}

Json::Value UsabilityRule4TransportRoute::genReason(const aps::CandidateResource* from,
                                                    const aps::CandidateResource* to,
                                                    boost::shared_ptr<aps::CandidateResource> candidate,
                                                    const Duration& measured) const {
  // The record names the candidate by its resource id, as the detail names
  // the neighbours, so the two can be read together.
  Json::Value reason(Json::objectValue);
  reason["type"] = "TRANSPORT_ROUTE_NOT_MEET";
  reason["resources"] = Json::Value(Json::arrayValue);
  // The candidate under test is listed here whichever side it is on: it is the next resource in
  // the predecessor checks and the previous one in the successor checks.
  reason["resources"].append(resourceIdOf(candidate.get()));
  reason["detail"] = "prevResource[" + resourceIdOf(from) + "]nextResource[" + resourceIdOf(to) + "]gapDur[" +
                     libkestrel::time2str(measured) + "] more than maxDur[" + libkestrel::time2str(maxDur_) + "]";
  return reason;
}

}  // namespace algorithm
