// Routing windows of a placement: which neighbour placements bound it, the
// minimum gap between an upstream and a downstream placement, and the
// earliest-start / latest-end windows the assignment engine honours.
#include <map>
#include <string>
#include <vector>

#include <boost/assert.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include "obj/TickOrder.h"
#include "obj/TransportAfter.h"
#include "kernel/manager/FulfillmentManager.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/InputProduct.h"
#include "kernel/obj/Operation.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/OutputProduct.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/ProcessSchedule.h"
#include "kernel/obj/TimeBlock4FixedDur.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/obj/WorkSchedule.h"

namespace aps {

using boost::posix_time::ptime;
using boost::posix_time::time_duration;
typedef IOperation::ConnTypeEnum Conn;

namespace {

// The object behind a pointer that must be set; an empty one fails the
// shared pointer's own assertion ("px != 0").
template <class T>
T& needForRouting(const boost::shared_ptr<T>& p) {
  return *p;
}

template <class T>
T& needForRouting(T* px) {
  BOOST_ASSERT(px != 0);
  return *px;
}

using tickorder::earlierOf;
using tickorder::laterOf;
using tickorder::tickLess;
time_duration longerOf(const time_duration& a, const time_duration& b) { return a < b ? b : a; }

const Resource& mainResourceOf(const OperationSchedule& schedule) {
  return needForRouting(needForRouting(needForRouting(schedule.getCandidateResources()).mainResource).resource());
}

// Which side's material lines drive the pairing: each output line of the
// upstream operation with the first matching input line downstream, or each
// input line downstream with the first matching output line upstream.
enum class Pairing { byOutput, byInput };

// Minimum time from the upstream placement to the downstream one: buffers,
// the material links' minimum gaps (or, without a link, the downstream
// minimum gap to its predecessor), the transport between the two main
// resources, never below zero.
time_duration gapBetween(const OperationSchedule& up, const OperationSchedule& down, Pairing pairing) {
  const Operation& upOp = needForRouting(up.getOperation());
  const Operation& downOp = needForRouting(down.getOperation());
  time_duration gap = up.getBufferAfter() + down.getBufferBefore();

  bool paired = false;
  auto take = [&gap, &paired](const OutputProduct& output, const InputProduct& input) {
    paired = true;
    if (output.minTimeConstraint) gap = longerOf(gap, *output.minTimeConstraint);
    if (input.minTimeConstraint) gap = longerOf(gap, *input.minTimeConstraint);
  };
  if (pairing == Pairing::byOutput) {
    std::map<std::string, const InputProduct*> inputs;
    for (const boost::shared_ptr<InputProduct>& input : downOp.getInputItems()) {
      inputs.emplace(input->productId, input.get());
    }
    for (const boost::shared_ptr<OutputProduct>& output : upOp.getOutputItems()) {
      const auto match = inputs.find(output->productId);
      if (match != inputs.end()) take(*output, *match->second);
    }
  } else {
    std::map<std::string, const OutputProduct*> outputs;
    for (const boost::shared_ptr<OutputProduct>& output : upOp.getOutputItems()) {
      outputs.emplace(output->productId, output.get());
    }
    for (const boost::shared_ptr<InputProduct>& input : downOp.getInputItems()) {
      const auto match = outputs.find(input->productId);
      if (match != outputs.end()) take(*match->second, *input);
    }
  }
  if (!paired) gap = longerOf(gap, down.getMinDurWithPrev());

  const WorkOrder& order = needForRouting(upOp.getWorkOrder());
  const time_duration transport = transportAfter(upOp, needForRouting(order.product).productId,
                                                 mainResourceOf(up).resourceId, mainResourceOf(down).resourceId);
  gap = longerOf(gap, transport);
  return longerOf(gap, time_duration(0, 0, 0));
}

// Visits the placements standing for the operations of `list` in order: a
// sub-operation's own, or one per split child of another operation; null
// where none. The window refresh walks them for every placement of a
// result, where a list of them would be made only to be read once.
template <class Visit>
void forEachPlacement(const boost::shared_ptr<std::vector<Operation*>>& list, Visit&& visit) {
  if (!list) return;
  for (const Operation* operation : *list) {
    BOOST_ASSERT(operation);
    if (operation->getType() == Operation::SUB_OPERATION) {
      visit(operation->getSchedule().get());
      continue;
    }
    for (const boost::shared_ptr<Operation>& child : operation->getSplittedOperations()) {
      visit(needForRouting(child).getSchedule().get());
    }
  }
}

std::vector<Schedule*> placementsOf(const boost::shared_ptr<std::vector<Operation*>>& list) {
  std::vector<Schedule*> result;
  forEachPlacement(list, [&result](Schedule* entry) { result.push_back(entry); });
  return result;
}

OperationSchedule* firstOfPlanUnit(const std::vector<Schedule*>& entries, const Operation& own) {
  const std::string& planUnit = needForRouting(own.getPlanUnit()).id;
  for (Schedule* entry : entries) {
    if (!entry) continue;
    if (needForRouting(needForRouting(entry->getOperation()).getPlanUnit()).id == planUnit) return static_cast<OperationSchedule*>(entry);
  }
  return nullptr;
}

bool hasTime(const WorkSchedule* piece) {
  return piece && piece->getTimeBlock() && !piece->getTimeBlock()->getTimeBlock().empty();
}

// A placement that stands for several operations run as one (a linked
// line's steps) stands in the routing for its first member's predecessors
// and its last member's successors only. Each member still waits for the
// rest of its own routing: the pieces of its predecessors (forward) or
// successors (backward) placed outside the group, such as the share of the
// line's first step that went to another resource before the line took the
// whole of the next step. `visit(neighbour piece's operation, member)` for
// each such placed piece; members without their own candidates (a
// combination run, which takes its members' links itself) are skipped.
template <class Visit>
void forEachMemberNeighbour(const Operation& group, bool forward, Visit&& visit) {
  const std::vector<Operation::GroupMember> members = group.getGroupMembersWithCandidates();
  const auto inGroup = [&members](const Operation* operation) {
    for (const Operation::GroupMember& member : members) {
      if (member.operation.get() == operation) return true;
    }
    return false;
  };
  for (const Operation::GroupMember& member : members) {
    if (!member.operation || !member.candidateResources) continue;
    // Backwards the bound reads the member's own buffer: a member the
    // placement was not handed to yet has none to read.
    if (!forward && !member.operation->getSchedule()) continue;
    const boost::shared_ptr<Operation> parent = member.operation->getParentOperationPtr();
    const Operation& own = parent ? *parent : *member.operation;
    forEachPlacement(forward ? own.getPrev4Routing() : own.getNext4Routing(), [&](Schedule* entry) {
      if (!entry || !entry->hasAssignedResources() || inGroup(entry->getOperation())) return;
      const Operation& neighbour = needForRouting(entry->getOperation());
      const bool isVirtual = forward ? kernel::FulfillmentManager::instance().isVirtual(&neighbour, &own)
                                     : kernel::FulfillmentManager::instance().isVirtual(&own, &neighbour);
      if (!isVirtual) visit(neighbour, member);
    });
  }
}

}  // namespace

std::vector<Schedule*> OperationSchedule::getPrev4Routing() const {
  return placementsOf(needForRouting(getOperation()).getPrev4Routing());
}

std::vector<Schedule*> OperationSchedule::getNext4Routing() const {
  return placementsOf(needForRouting(getOperation()).getNext4Routing());
}

OperationSchedule* OperationSchedule::getPrevSchedule4Routing() const {
  return firstOfPlanUnit(getPrev4Routing(), needForRouting(getOperation()));
}

OperationSchedule* OperationSchedule::getNextSchedule4Routing() const {
  return firstOfPlanUnit(getNext4Routing(), needForRouting(getOperation()));
}

IOperation::ConnTypeEnum::Type OperationSchedule::getConnType(const Candidate&) const {
  const Candidate& main = needForRouting(candidate_resources_).mainResource;
  if (main && needForRouting(main->getImpl()).connType) return *main->getImpl()->connType;
  return needForRouting(getOperation()).getConnType(nullptr);
}

time_duration OperationSchedule::getMinDurWithPrev() const {
  const Candidate& main = needForRouting(candidate_resources_).mainResource;
  if (main && needForRouting(main->getImpl()).minTimeConstraint) return *main->getImpl()->minTimeConstraint;
  return needForRouting(getOperation()).getMinDurWithPrev(nullptr);
}

ptime OperationSchedule::getEarliestStart(const ptime& t) const {
  ptime result = t;
  const Conn::Type conn = getConnType();
  for (Schedule* entry : getPrev4Routing()) {
    if (!entry) continue;
    const auto& prev = static_cast<const OperationSchedule&>(*entry);
    const ptime reference = conn == Conn::SSEE || conn == Conn::SS ? prev.beginTime() : prev.endTime();
    result = laterOf(result, reference + gapBetween(prev, *this, Pairing::byOutput));
  }
  return laterOf(result, needForRouting(getOperation()).getEarliestStart());
}

ptime OperationSchedule::getEarliestEnd(const ptime& t) const {
  ptime result = t;
  const Operation* own = getOperation();
  const Conn::Type conn = getConnType();
  if (conn != Conn::SSEE && conn != Conn::EE) return result;
  for (Schedule* entry : getPrev4Routing()) {
    if (!entry) continue;
    if (kernel::FulfillmentManager::instance().isVirtual(entry->getOperation(), own)) continue;
    const auto& prev = static_cast<const OperationSchedule&>(*entry);
    result = laterOf(result, needForRouting(prev.getSchedule(ScheduleTypeEnum::processSchedule)).endTime());
  }
  return result;
}

ptime OperationSchedule::getLatestEnd(const ptime& t, bool withOperationBound) const {
  if (getConnType() == Conn::SS) return t;
  ptime result = t;
  for (Schedule* entry : getNext4Routing()) {
    if (!entry) continue;
    const auto& next = static_cast<const OperationSchedule&>(*entry);
    const ptime reference = next.getConnType() == Conn::SSEE ? next.endTime() : next.beginTime();
    result = earlierOf(result, reference - gapBetween(*this, next, Pairing::byInput));
  }
  if (withOperationBound) result = earlierOf(result, needForRouting(getOperation()).getLatestEnd());
  return result;
}

bool OperationSchedule::breaksPlacedSuccessor() const {
  const WorkSchedule* own = getSchedule(ScheduleTypeEnum::processSchedule);
  if (!hasTime(own)) return false;
  for (Schedule* entry : getNext4Routing()) {
    if (!entry || !entry->hasAssignedResources()) continue;
    if (kernel::FulfillmentManager::instance().isVirtual(getOperation(), entry->getOperation())) continue;
    const auto& next = static_cast<const OperationSchedule&>(*entry);
    const WorkSchedule* theirs = next.getSchedule(ScheduleTypeEnum::processSchedule);
    if (!hasTime(theirs)) continue;
    const time_duration gap = gapBetween(*this, next, Pairing::byOutput);
    const Conn::Type conn = next.getConnType();
    if (conn == Conn::SS || conn == Conn::SSEE) {
      if (theirs->beginTime() < own->beginTime() + gap) return true;
      if (conn == Conn::SSEE && theirs->endTime() < own->endTime() + gap) return true;
    } else if (theirs->beginTime() < own->endTime() + gap) {
      return true;
    }
  }
  return false;
}

bool OperationSchedule::breaksPlacedPredecessor() const {
  const WorkSchedule* own = getSchedule(ScheduleTypeEnum::processSchedule);
  if (!hasTime(own)) return false;
  const Operation& operation = needForRouting(getOperation());
  bool breaks = false;
  // The bound each placed predecessor piece puts on this placement is the
  // one a forward search starts from, so a forward placement never breaks
  // it.
  forEachPlacement(operation.getPrev4Routing(), [&](Schedule* entry) {
    if (breaks || !entry || !entry->hasAssignedResources()) return;
    const Operation& prev = needForRouting(entry->getOperation());
    if (kernel::FulfillmentManager::instance().isVirtual(&prev, &operation)) return;
    const std::pair<ptime, ptime> bound = prev.getNextEarliest(&operation, candidate_resources_.get());
    breaks = (!bound.first.is_special() && own->beginTime() < bound.first) ||
             (!bound.second.is_special() && own->endTime() < bound.second);
  });
  return breaks;
}

ptime OperationSchedule::getLatestStart(const ptime&) const { return ptime(boost::posix_time::not_a_date_time); }

void OperationSchedule::updateForwardProperties() {
  const Operation& own = needForRouting(getOperation());
  ptime earliestBegin = own.getOriginalEarliestStart();
  ptime earliestEnd = earliestBegin;
  // Every piece of a split waits for the predecessors of its own share: a
  // later piece may go to another resource, or fill a gap ahead of its
  // sibling, and must not start before the work it continues.
  forEachPlacement(own.getPrev4Routing(), [&](Schedule* entry) {
    if (!entry) return;
    const std::pair<ptime, ptime> bound =
        needForRouting(entry->getOperation()).getNextEarliest(&own, candidate_resources_.get());
    earliestBegin = laterOf(earliestBegin, bound.first);
    earliestEnd = laterOf(earliestEnd, bound.second);
  });
  forEachMemberNeighbour(own, true, [&](const Operation& neighbour, const Operation::GroupMember& member) {
    const std::pair<ptime, ptime> bound =
        neighbour.getNextEarliest(member.operation.get(), member.candidateResources.get());
    earliestBegin = laterOf(earliestBegin, bound.first);
    earliestEnd = laterOf(earliestEnd, bound.second);
  });
  ProcessSchedule& process = needForRouting(process_schedule_);
  process.setEarlistBeginTime(earliestBegin);
  process.setEarlistEndTime(earliestEnd);
}

void OperationSchedule::updateBackwardProperties() {
  const Operation& own = needForRouting(getOperation());
  ptime latestEnd = own.getLatestEnd();
  ptime latestBegin(boost::posix_time::not_a_date_time);
  forEachPlacement(own.getNext4Routing(), [&](Schedule* entry) {
    if (!entry) return;
    if (kernel::FulfillmentManager::instance().isVirtual(&own, entry->getOperation())) return;
    const std::pair<ptime, ptime> bound =
        needForRouting(entry->getOperation()).getPrevLatest(&own, candidate_resources_.get());
    latestBegin = earlierOf(latestBegin, bound.first);
    latestEnd = earlierOf(latestEnd, bound.second);
  });
  forEachMemberNeighbour(own, false, [&](const Operation& neighbour, const Operation::GroupMember& member) {
    const std::pair<ptime, ptime> bound =
        neighbour.getPrevLatest(member.operation.get(), member.candidateResources.get());
    latestBegin = earlierOf(latestBegin, bound.first);
    latestEnd = earlierOf(latestEnd, bound.second);
  });
  ProcessSchedule& process = needForRouting(process_schedule_);
  process.setLatestEndTime(latestEnd);
  process.setLatestBeginTime(latestBegin);
}

}  // namespace aps
