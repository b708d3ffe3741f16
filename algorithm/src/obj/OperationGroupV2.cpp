/*
 * Lets a chain of routed operations be scheduled as if it were one operation. The constructor puts
 * the members in routing order, and init() then derives the shared figures, a clone of the first
 * member that stands for the whole chain, and the merged candidate resources. A schedule given to
 * the group is cloned for each sub-operation member, with that member's own candidates. Queries
 * about neighbouring operations go only to the members that adjoin them in the routing, and their
 * answers are folded into one. Reports are cut down to the share of one parent operation.
 */
#include "algorithm/obj/OperationGroupV2.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <string>

#include <boost/assert.hpp>
#include <boost/make_shared.hpp>

#include "kernel/calculator/PropertyCalculator.h"
#include "kernel/manager/CalculatorMgr.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/ObjectPool.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/ScheduleTypeEnum.h"
#include "kernel/obj/TimeBlock4FixedDur.h"
#include "kernel/obj/WorkSchedule.h"
#include "libkestrel/time/TimeFormat.h"

namespace algorithm {

namespace {

using boost::posix_time::ptime;
using boost::posix_time::time_duration;
typedef OperationGroupV2::OperationWithCandidateResources GroupV2Member;

// An operation's parent, or the operation itself when it is no split child.
const aps::Operation* groupV2ParentOf(const aps::Operation* operation) {
  // The raw pointer does not keep the parent alive, so the parent's owner must outlast its use.
  const boost::shared_ptr<aps::Operation> parent = operation->getParentOperationPtr();
  return parent ? parent.get() : operation;
}

// The list is dereferenced unchecked, so callers must rule out null first. Comparing ids instead
// of pointers lets a clone with the same id match.
std::set<std::string> groupV2IdsOf(const boost::shared_ptr<std::vector<aps::Operation*>>& operations) {
  std::set<std::string> ids;
  for (const aps::Operation* operation : *operations) ids.insert(operation->getId());
  return ids;
}

// Time points ordered by tick count: negative infinity first, then finite
// values, then not-a-date-time, then positive infinity.
std::int64_t groupV2Ticks(const ptime& t) {
  if (t.is_neg_infinity()) return std::numeric_limits<std::int64_t>::min();
  if (t.is_pos_infinity()) return std::numeric_limits<std::int64_t>::max();
  // One below the maximum keeps this value distinct from positive infinity while it still ranks
  // above the finite times.
  if (t.is_not_a_date_time()) return std::numeric_limits<std::int64_t>::max() - 1;
  // 1400-01-01 is the earliest date Boost supports, so finite times give counts that are not
  // negative.
  return (t - ptime(boost::gregorian::date(1400, 1, 1))).ticks();
}

// Both helpers return a on a tie. Not-a-date-time beats a finite time in the first and loses to
// one in the second, which is why the folding code below tests for it separately.
ptime groupV2Later(const ptime& a, const ptime& b) { return groupV2Ticks(b) > groupV2Ticks(a) ? b : a; }
ptime groupV2Earlier(const ptime& a, const ptime& b) { return groupV2Ticks(b) < groupV2Ticks(a) ? b : a; }

}  // namespace

// Sorts the members by their routing links, whatever order they arrive in. For entries [B, A]
// where A precedes B, B finds A among its predecessors, so successor[1] = 0; A finds none in the
// group, so head = 1. The walk then visits 1 and 0 and stores A, B.
OperationGroupV2::OperationGroupV2(const std::list<OperationWithCandidateResources>& members) {
  const std::vector<GroupV2Member> entries(members.begin(), members.end());
  std::map<const aps::Operation*, std::size_t> byParent;
  // Keyed by parent because routing links connect whole operations, not their split children.
  for (std::size_t i = 0; i < entries.size(); ++i) byParent[groupV2ParentOf(entries[i].operation.get())] = i;

  // One past the last index serves as the "no entry" mark for both head and successor.
  const std::size_t none = entries.size();
  std::vector<std::size_t> successor(entries.size(), none);
  std::size_t head = none;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const aps::Operation& member = *entries[i].operation;
    for (const std::string& tag : member.getTags()) addTag(tag);
    // The member's own list is tested here, while the links below are read from its parent.
    if (!member.getPrev4Routing()) {
      head = i;
      continue;
    }
    const boost::shared_ptr<std::vector<aps::Operation*>>& prevs = groupV2ParentOf(&member)->getPrev4Routing();
    bool linked = false;
    if (prevs) {
      for (const aps::Operation* prev : *prevs) {
        const auto found = byParent.find(prev);
        // A predecessor outside the group says nothing about the order within it.
        if (found == byParent.end()) continue;
        successor[found->second] = i;
        linked = true;
      }
    }
    // With no predecessor inside the group, this entry starts the chain.
    if (!linked) head = i;
  }
  // An empty list, or links that only form a circle, yield no head. init() relies on at least one
  // member because it reads front() and back().
  BOOST_ASSERT_MSG(head != none, "head != nullptr");
  // A walk that met every entry is at most as long as the entries.
  for (std::size_t at = head, steps = 0; at != none && steps < entries.size(); at = successor[at], ++steps) {
    current_operations_.push_back(entries[at]);
  }
  type_ = SUB_OPERATION;
  init();
}

OperationGroupV2::~OperationGroupV2() = default;

// Derives the group's figures from members that share one time block, so quantity and duration are
// maxima and not sums. Members a and b with quantities 100 and 80 and durations of 2 and 3 hours
// give the id "Group+a+b", quantity 100 and 3 hours. The members must already be in routing order,
// since the first and last supply the outer links.
void OperationGroupV2::init() {
  std::vector<boost::shared_ptr<kernel::ICounter>> counters;
  id_ = "Group";
  quantity_ = 0.0;
  time_duration longest(0, 0, 0);
  const boost::shared_ptr<aps::PropertyCalculator>& durations = aps::CalculatorMgr::instance().propertyCalculator;
  for (const GroupV2Member& member : current_operations_) {
    const std::vector<boost::shared_ptr<kernel::ICounter>>& own = member.operation->getCounters();
    counters.insert(counters.end(), own.begin(), own.end());
    id_ += "+" + member.operation->getId();
    quantity_ = std::max(quantity_, member.operation->getQuantity());
    // Without a calculator or candidates a member adds nothing; if that holds for all members, the
    // duration stays zero.
    if (durations && member.candidateResources) {
      longest = std::max(longest, durations->getProcessDur(*member.operation, member.candidateResources->mainResource));
    }
  }
  if (!counters.empty()) setCounters(counters);
  process_dur_ = boost::make_shared<time_duration>(longest);

  const GroupV2Member& first = current_operations_.front();
  const GroupV2Member& last = current_operations_.back();
  // The clone plays the part of the group's parent, so the links set below do not land on the
  // first member itself.
  head_copy_ = first.operation->clone({}, true);
  assigned_index_ = first.operation->getAssignedIndex();
  // Towards the outside the chain looks like a single step: it takes the predecessors of its first
  // member and the successors of its last.
  const boost::shared_ptr<std::vector<aps::Operation*>>& prevs =
      groupV2ParentOf(first.operation.get())->getPrev4Routing();
  const boost::shared_ptr<std::vector<aps::Operation*>>& nexts =
      groupV2ParentOf(last.operation.get())->getNext4Routing();
  // The lists are copied so that the clone does not share them with the real parents; a null list
  // stays null.
  head_copy_->setPrev4Routings(prevs ? aps::TBQ_SharedNew<std::vector<aps::Operation*>>(*prevs) : prevs);
  head_copy_->setNext4Routings(nexts ? aps::TBQ_SharedNew<std::vector<aps::Operation*>>(*nexts) : nexts);

  // The group takes its record from the clone, which therefore has to be an OperationWrapper.
  const auto* headWrapper = dynamic_cast<const aps::OperationWrapper*>(head_copy_.get());
  BOOST_ASSERT(headWrapper);
  impl_ = sharedRecordOf(*headWrapper);
  parent_operation_ = head_copy_;
  parent_id_ = boost::make_shared<std::string>(head_copy_->getId());
  plan_unit_ = first.operation->getPlanUnit();
  status_ = StatusEnum::complete;
  is_original_ = false;
  setNeighbors();
  generatorCandidateResources();
}

// Merges the members' candidates into one set with a single entry per resource. A resource met
// again is not listed twice; its batch size grows by one instead, so one that starts at 1 and
// appears in three members ends at 3.
void OperationGroupV2::generatorCandidateResources() {
  candidates_of_group_ = boost::make_shared<aps::CandidateResources>(aps::CandidateResources::Candidate(),
                                                                     std::vector<aps::CandidateResources::Candidate>());
  std::set<const aps::Operation*> operations;
  std::map<const aps::Resource*, aps::CandidateResources::Candidate> byResource;
  bool firstMember = true;
  for (auto iter = current_operations_.begin(); iter != current_operations_.end(); ++iter) {
    // Members must come from different parents, as getCandidateResources() finds a member by its
    // parent. The set serves this check alone.
    BOOST_ASSERT_MSG(operations.insert(iter->operation->getParentOperationPtr().get()).second,
                     "operations.insert(iter->operation->getParentOperationPtr().get()).second");
    for (const aps::CandidateResources::Candidate& candidate : iter->candidateResources->getAllResources()) {
      const auto known = byResource.find(candidate->resource().get());
      if (known != byResource.end()) {
        known->second->getImpl()->processDuration.unitBatchSize += 1;
        continue;
      }
      // The group's own record: growing its batch must not reach the member.
      auto record = boost::make_shared<aps::CandidateResourceImpl>(*candidate->getImpl());
      auto copy = boost::make_shared<aps::CandidateResource>(record);
      copy->setSolution(candidate->getSolution());
      byResource.emplace(candidate->resource().get(), copy);
      // Only the first member can supply the main resource. The main resources of later members
      // join the tools, so the group still claims them.
      if (firstMember && candidate->isMainResource() && !candidates_of_group_->mainResource) {
        candidates_of_group_->mainResource = copy;
      } else {
        candidates_of_group_->toolResources.push_back(copy);
      }
    }
    firstMember = false;
  }
  // Runs last because it copies the finished candidates into the group's lists.
  refresh();
}

// Does nothing until the merged candidates exist. The full list is set before the base refresh,
// and the main and tool lists are rebuilt after it, so these two end up with the group's own
// values.
void OperationGroupV2::refresh() {
  if (!candidates_of_group_) return;
  CandidateLists& lists = ownCandidates();
  lists.all = candidates_of_group_->getAllResources();
  OperationWrapper::refresh();
  lists.main.clear();
  if (candidates_of_group_->mainResource) lists.main.push_back(candidates_of_group_->mainResource);
  lists.tool.assign(candidates_of_group_->toolResources.begin(), candidates_of_group_->toolResources.end());
}

// Gives each member, whatever its type, a new schedule over its own candidates; the group's
// schedule is left alone.
void OperationGroupV2::initSchedule() {
  for (const GroupV2Member& member : current_operations_) {
    member.operation->setSchedule(
        aps::TBQ_SharedNew<aps::OperationSchedule>(member.operation.get(), member.candidateResources));
  }
}

// Compares parents by address and returns the member's own candidates, without the batch sizes
// raised for the group. The result is null when no member belongs to the parent.
boost::shared_ptr<aps::CandidateResources> OperationGroupV2::getCandidateResources(const aps::Operation* parent) const {
  for (const GroupV2Member& member : current_operations_) {
    if (member.operation->getParentOperationPtr().get() == parent) return member.candidateResources;
  }
  return nullptr;
}

// The chain can start only when its last member is released: releases at 08:00 and 10:00 give
// 10:00, unless the wrapper's own value is later still.
ptime OperationGroupV2::getOriginalEarliestStart() const {
  ptime release = aps::OperationWrapper::getOriginalEarliestStart();
  for (const GroupV2Member& member : current_operations_) {
    release = groupV2Later(release, member.operation->getOriginalEarliestStart());
  }
  return release;
}

boost::shared_ptr<time_duration> OperationGroupV2::getProcessDur() const { return process_dur_; }

// Gives the member a clone of the group's schedule, so that changing its candidates leaves the
// group and the other members untouched. schedule_ must not be null. The candidates have to be
// replaced before the buffers are taken, because the buffers follow the main resource.
void OperationGroupV2::handOver(const GroupV2Member& member) const {
  const boost::shared_ptr<aps::OperationSchedule> copy = schedule_->clonePtr();
  copy->setCandidateResources(member.candidateResources);
  // A step keeps the buffers of its own resource, not of the group's main.
  copy->takeBuffersOfMain();
  member.operation->setSchedule(copy);
}

// The base call comes first because handOver() clones schedule_, and the members should receive
// the state that call leaves behind.
void OperationGroupV2::assign(aps::OperationSchedule* schedule) {
  OperationWrapper::assign(schedule);
  for (const GroupV2Member& member : current_operations_) {
    if (member.operation->getType() == SUB_OPERATION) handOver(member);
  }
}

// Keeps the sub-operation members in step with the group: a schedule is cloned for each, and null
// clears theirs as well. Members of other types are not touched here.
void OperationGroupV2::setSchedule(boost::shared_ptr<aps::OperationSchedule> schedule) {
  OperationWrapper::setSchedule(schedule);
  for (const GroupV2Member& member : current_operations_) {
    if (member.operation->getType() != SUB_OPERATION) continue;
    if (schedule_) {
      handOver(member);
    } else {
      member.operation->setSchedule(nullptr);
    }
  }
}

// Undoes the hand-over. A whole operation is asked to retrieve itself, while a sub-operation loses
// its schedule and its parent is told to retrieve this group, the object that
// makeTheSplitEffective() registered there.
void OperationGroupV2::retrieve(bool unlink) {
  for (const GroupV2Member& member : current_operations_) {
    if (member.operation->getType() != SUB_OPERATION) {
      member.operation->retrieveOperation(this, unlink);
      continue;
    }
    member.operation->setSchedule(nullptr);
    if (const boost::shared_ptr<aps::Operation> parent = member.operation->getParentOperationPtr())
      parent->retrieveOperation(this, unlink);
  }
}

// Registers the group itself, not the single members, as a split of each sub-operation's parent
// and of the head clone. The group must already be owned by a shared pointer, or
// shared_from_this() fails. Schedules are handed over before the parent is told, so it meets a
// member that is up to date.
void OperationGroupV2::makeTheSplitEffective(bool) {
  const boost::shared_ptr<aps::Operation> self = boost::const_pointer_cast<aps::Operation>(shared_from_this());
  for (const GroupV2Member& member : current_operations_) {
    if (member.operation->getType() != SUB_OPERATION) continue;
    if (schedule_) handOver(member);
    if (const boost::shared_ptr<aps::Operation> parent = member.operation->getParentOperationPtr())
      parent->addSplitOperation(self, false);
  }
  head_copy_->addSplitOperation(self, true);
}

// Starts from the earliest start of the next operation and lets each member that directly precedes
// it push the pair later. With a start of 08:00 and members answering 09:00 and 11:00, the result
// is 11:00. If no member precedes it, its own start is returned unchanged.
OperationGroupV2::TimePair OperationGroupV2::getNextEarliest(const aps::Operation* next,
                                                             aps::CandidateResources* nextCandidates) const {
  TimePair result(next->getEarliestStart(), next->getEarliestStart());
  const boost::shared_ptr<std::vector<aps::Operation*>>& prevs = groupV2ParentOf(next)->getPrev4Routing();
  if (!prevs) return result;
  const std::set<std::string> ids = groupV2IdsOf(prevs);
  for (const GroupV2Member& member : current_operations_) {
    if (!ids.count(groupV2ParentOf(member.operation.get())->getId())) continue;
    const TimePair own = member.operation->getNextEarliest(next, nextCandidates);
    // An unset time outranks finite ones in groupV2Later() and would never give way, so the first
    // answer replaces it outright.
    result.first = result.first.is_not_a_date_time() ? own.first : groupV2Later(result.first, own.first);
    result.second = result.second.is_not_a_date_time() ? own.second : groupV2Later(result.second, own.second);
  }
  return result;
}

// Mirror image of getNextEarliest(): starts from the latest end of the previous operation, and
// each member that directly follows it can only pull a set time earlier.
OperationGroupV2::TimePair OperationGroupV2::getPrevLatest(const aps::Operation* prev,
                                                           aps::CandidateResources* candidates) const {
  TimePair result(prev->getLatestEnd(), prev->getLatestEnd());
  const boost::shared_ptr<std::vector<aps::Operation*>>& nexts = groupV2ParentOf(prev)->getNext4Routing();
  if (!nexts) return result;
  const std::set<std::string> ids = groupV2IdsOf(nexts);
  for (const GroupV2Member& member : current_operations_) {
    if (!ids.count(groupV2ParentOf(member.operation.get())->getId())) continue;
    const TimePair own = member.operation->getPrevLatest(prev, candidates);
    // Without this test an unset time would survive an answer of positive infinity, which ranks
    // above it.
    result.first = result.first.is_not_a_date_time() ? own.first : groupV2Earlier(result.first, own.first);
    result.second = result.second.is_not_a_date_time() ? own.second : groupV2Earlier(result.second, own.second);
  }
  return result;
}

// Folds a new gap g into the running result r, keeping the larger. An unset g is returned at once,
// but a later set g replaces an unset r. Negative infinity counts as no demand: r = 45 min with g
// = -infinity stays 45 min. Positive infinity in r outlasts any finite g. The special values are
// settled first, so the final comparison sees finite durations only.
time_duration OperationGroupV2::foldGap(const time_duration& r, const time_duration& g) {
  if (g.is_not_a_date_time()) return g;
  if (g.is_pos_infinity()) return g;
  if (g.is_neg_infinity()) return r.is_not_a_date_time() ? g : r;
  if (r.is_not_a_date_time() || r.is_neg_infinity()) return g;
  if (r.is_pos_infinity()) return r;
  return std::max(r, g);
}

// Returns the widest gap asked for by the members that directly precede the next operation. Since
// the fold starts at zero, a negative gap cannot pull the result below zero, and no matching
// member means no gap.
time_duration OperationGroupV2::getGap(const aps::Operation* next, aps::CandidateResources* nextCandidates,
                                       bool transportOnly) const {
  time_duration gap(0, 0, 0);
  const boost::shared_ptr<std::vector<aps::Operation*>>& prevs = groupV2ParentOf(next)->getPrev4Routing();
  if (!prevs) return gap;
  const std::set<std::string> ids = groupV2IdsOf(prevs);
  for (const GroupV2Member& member : current_operations_) {
    if (!ids.count(groupV2ParentOf(member.operation.get())->getId())) continue;
    gap = foldGap(gap, member.operation->getGap(next, nextCandidates, transportOnly));
  }
  return gap;
}

// Reports the group from the viewpoint of one parent, as an array holding a single record. If the
// group's quantity is 100 and the parent's member holds 60, the record shows 60. Without a parent
// the group's quantity stands and no resources are collected.
Json::Value OperationGroupV2::dump(bool withSchedules, const aps::Operation* parent) const {
  Json::Value record(Json::objectValue);
  record["index"] = Json::Value::UInt64(index_);
  std::set<aps::Resource*> resources;
  // Each parent tells the quantity of its own member: a member may hold
  // less than the largest, when part of its operation was placed before.
  double quantity = quantity_;
  bool own = false;
  for (const GroupV2Member& member : current_operations_) {
    // A split child is reported under its parent's id, any other member under its own.
    const std::string& id = member.operation->getType() == SUB_OPERATION
                                ? groupV2ParentOf(member.operation.get())->getId()
                                : member.operation->getId();
    if (!parent || id != parent->getId()) continue;
    if (!own) quantity = member.operation->getQuantity();
    own = true;
    for (const auto& candidate : member.candidateResources->getAllResources())
      resources.insert(candidate->resource().get());
  }
  if (is_original_) record["operationId"] = id_;
  if (schedule_) {
    const aps::CandidateResources::Candidate& main = schedule_->mainResource();
    const auto prepare = main ? main->getPrepareDur() : nullptr;
    const aps::WorkSchedule* process = schedule_->getSchedule(aps::ScheduleTypeEnum::processSchedule);
    // Preparation is reckoned on the group's whole quantity, not on the parent's share, as the
    // members are fed as one batch.
    if (prepare && process)
      record["feedingEndTime"] = libkestrel::time2str(process->beginTime() + prepare->calDur(quantity_));
  }
  // Once resources are assigned, an empty list hides any reason left from a failed attempt.
  record["failedReason"] = schedule_ && !schedule_->getAssignedResources().empty() ? Json::Value(Json::arrayValue)
                                                                                   : failed_reason_.valueOrEmpty();
  record["quantity"] = quantity;
  record["operationType"] = getOperationType();
  record["partCapacityType"] = getPartCapacityType();
  // The bounds are derived again for the report over a window that never
  // narrows them.
  const_cast<OperationGroupV2*>(this)->updateTimeBound(
      ptime(boost::gregorian::date(1990, 1, 1), time_duration(1, 1, 1)),
      ptime(boost::gregorian::date(2222, 2, 2), time_duration(2, 2, 2)));
  record["earliestBeginTime"] = libkestrel::time2str(earliest_start_);
  record["latestEndTime"] = libkestrel::time2str(latest_end_);
  if (withSchedules) {
    Json::Value pieces(Json::arrayValue);
    if (schedule_) {
      for (const aps::WorkSchedule* piece : schedule_->getWorkSchedules()) {
        if (!piece->isValid()) continue;
        // Only resources that the parent's own member could use are shown.
        std::set<aps::Resource*> shown;
        for (aps::Resource* resource : piece->getAssignedResources())
          if (resources.count(resource)) shown.insert(resource);
        // A piece on other members' resources only (a changeover of the
        // line's first resource) is not this parent's work.
        if (parent && shown.empty() && !piece->getAssignedResources().empty()) continue;
        Json::Value out = piece->getTimeBlock()->dump(getBreakLimitTags(), false);
        piece->dumpResource(shown, out);
        out["type"] = aps::ScheduleTypeEnum::enum_str_info[piece->type()];
        pieces.append(std::move(out));
      }
    }
    // With output switched off the key is left out altogether; with it on and no schedule, the
    // list is empty.
    if (getOutputStatus()) record["schedules"] = std::move(pieces);
  }
  Json::Value records(Json::arrayValue);
  records.append(std::move(record));
  return records;
}

// Members come in routing order, as the constructor arranged them.
std::vector<boost::shared_ptr<aps::Operation>> OperationGroupV2::getGroupMembers() const {
  std::vector<boost::shared_ptr<aps::Operation>> members;
  for (const GroupV2Member& member : current_operations_) members.push_back(member.operation);
  return members;
}

// Pairs each member with its own candidates, not with the merged set of the group.
std::vector<aps::Operation::GroupMember> OperationGroupV2::getGroupMembersWithCandidates() const {
  std::vector<GroupMember> members;
  for (const GroupV2Member& member : current_operations_)
    members.push_back({member.operation, member.candidateResources});
  return members;
}

}  // namespace algorithm
