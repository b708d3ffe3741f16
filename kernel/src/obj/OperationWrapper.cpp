/*
 * Carries the run-time state of an operation: descriptive questions go to the record behind impl_,
 * while quantity, candidates, placement, failure reasons and counters are held here. Candidate
 * lists are shared between operations and copied before a write, with the main and tool lists
 * drawn from the full list by refresh. Rarely needed members live in a block made on demand, so
 * getters must cope with its absence. A placement comes in through assign, which swaps in the
 * neighbours' switch pieces first, and is then counted on the counters valid over its time.
 * Counters are held in one list that an operation shares with its split children.
 */
#include "kernel/obj/OperationWrapper.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <stdexcept>

#include <boost/assert.hpp>
#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/make_shared.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "obj/RoutingWalk.h"
#include "obj/TickOrder.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/CandidateResources.h"
#include "kernel/obj/CustomerOrder.h"
#include "kernel/obj/FailedReason.h"
#include "kernel/obj/OperationImpl.h"
#include "kernel/obj/OperationSchedule.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/WorkOrder.h"
#include "kernel/obj/WorkSchedule.h"
#include "kernel/strategy/ICounter.h"

namespace aps {

// The work pieces of a placed operation are asked before quantity_ is written, so a refusal that
// leaves by exception keeps the old quantity. Setting the value already held asks nothing.
void OperationWrapper::setQuantity(double quantity) {
  if (quantity != quantity_ && schedule_ && schedule_->hasAssignedResources()) {
    for (const WorkSchedule* piece : schedule_->getWorkSchedules()) piece->refuseFrozenChange("re-size");
  }
  quantity_ = quantity;
}

using boost::posix_time::ptime;
using boost::posix_time::time_duration;

namespace {

const ptime kWrapperDefaultEarliest = tickorder::defaultEarliest();
const ptime kWrapperDefaultLatest = tickorder::defaultLatest();
// Candidate lists up to this long are scanned for a resource; longer ones
// are looked up.
constexpr std::size_t kScannedCandidates = 16;
using tickorder::earlierOf;
using tickorder::laterOf;
using tickorder::tickLess;

// Having a schedule object is not enough: a placement counts only once resources are assigned to
// it.
bool isPlaced(const boost::shared_ptr<OperationSchedule>& schedule) {
  return schedule && schedule->hasAssignedResources();
}

// The reference points into the candidate's own record, so it must not outlive the candidate.
const CandidateResourceImpl& recordOf(const CandidateResource& candidate) {
  BOOST_ASSERT(candidate.getImpl());
  return *candidate.getImpl();
}

}  // namespace

// Starts on the shared empty lists instead of a null pointer, because the readers below
// dereference candidates_ without a check.
OperationWrapper::OperationWrapper()
    : candidates_(noCandidates()),
      earliest_start_(kWrapperDefaultEarliest),
      latest_end_(kWrapperDefaultLatest) {}

OperationWrapper::OperationWrapper(const std::string& id) : OperationWrapper() { id_ = id; }

OperationWrapper::~OperationWrapper() = default;

// Precondition of every getter forwarded below: impl_ must be set first, which the constructors
// here do not do. Code that can run without a record has to test impl_ itself, as
// leaveOutCandidatesOn does.
const OperationImpl& OperationWrapper::record() const {
  BOOST_ASSERT(impl_);
  return *impl_;
}

OperationImpl& OperationWrapper::record() {
  BOOST_ASSERT(impl_);
  return *impl_;
}

// ---- answered from the record ------------------------------------------------

const std::string& OperationWrapper::getOperationType() const { return record().getOperationType(); }
const std::string& OperationWrapper::getPartCapacityType() const { return record().getPartCapacityType(); }
const std::string& OperationWrapper::getCode() const { return record().getCode(); }
int OperationWrapper::getPriority() const { return record().getPriority(); }
void OperationWrapper::setPriority(int priority) { record().setPriority(priority); }
boost::shared_ptr<time_duration> OperationWrapper::getSetupDur() const { return record().getSetupDur(); }
boost::shared_ptr<time_duration> OperationWrapper::getProcessDur() const { return record().getProcessDur(); }
const time_duration& OperationWrapper::getMaxProcessDur() const { return record().getMaxProcessDur(); }
boost::shared_ptr<time_duration> OperationWrapper::getCleanupDur() const { return record().getCleanupDur(); }
ptime OperationWrapper::getOriginalLatestEnd() const { return record().getOriginalLatestEnd(); }
const std::vector<boost::shared_ptr<OutputProduct>>& OperationWrapper::getOutputItems() const {
  return record().getOutputItems();
}
const std::vector<boost::shared_ptr<InputProduct>>& OperationWrapper::getInputItems() const {
  return record().getInputItems();
}
boost::shared_ptr<Product> OperationWrapper::getWorkOrderProduct() const { return record().getWorkOrderProduct(); }
void OperationWrapper::resetMinDurWithPrev() { record().resetMinDurWithPrev(); }
const time_duration& OperationWrapper::getMaxDurWithPrev() const { return record().getMaxDurWithPrev(); }
boost::shared_ptr<utility::MinDurInfo> OperationWrapper::getMinProcessDur() const {
  return record().getMinProcessDur();
}
const std::vector<Spec*>& OperationWrapper::getSpecs() const { return record().getSpecs(); }
boost::shared_ptr<std::string> OperationWrapper::getGroup() const { return record().getGroup(); }

// The extra bound can only move the start later. With 08:00 in the record, an extra of 10:00 gives
// 10:00, while an extra of 06:00 leaves 08:00. Forward routing windows start from this value, so
// the extra reaches them too.
ptime OperationWrapper::getOriginalEarliestStart() const {
  const ptime original = record().getOriginalEarliestStart();
  const boost::shared_ptr<ptime>& extra = getExtraEarlistStart();
  return extra ? laterOf(original, *extra) : original;
}

// A link type set on the candidate wins over the operation's own; a null candidate, or one without
// a type, falls through to the record.
IOperation::ConnTypeEnum::Type OperationWrapper::getConnType(const CandidateResource* candidate) const {
  if (candidate != nullptr && recordOf(*candidate).connType) return *recordOf(*candidate).connType;
  return record().getConnType(candidate);
}

// Same precedence as getConnType. OperationSchedule checks its main resource itself and then
// passes null, which leads straight to the record.
time_duration OperationWrapper::getMinDurWithPrev(const CandidateResource* candidate) const {
  if (candidate != nullptr && recordOf(*candidate).minTimeConstraint) return *recordOf(*candidate).minTimeConstraint;
  return record().getMinDurWithPrev(candidate);
}

// ---- orders ----------------------------------------------------------------

boost::shared_ptr<WorkOrder> OperationWrapper::getWorkOrder() const {
  const boost::shared_ptr<PlanUnit> planUnit = getPlanUnit();
  BOOST_ASSERT(planUnit);
  return planUnit->getWorkOrder();
}

// Hands out a bare pointer that keeps nothing alive, so use it for a short look and call
// getWorkOrder when the order has to be held.
WorkOrder* OperationWrapper::peekWorkOrder() const {
  const PlanUnit* planUnit = plan_unit_.peek();
  BOOST_ASSERT(planUnit);
  return planUnit->peekWorkOrder();
}

// Keeps the list sorted by due date after each addition, so the front is the earliest order;
// getEarlistDueDate and getTopCustomerOrder read only the front. The sort is stable, so orders due
// at the same time stay in the order they were added.
void OperationWrapper::addCustomerOrder(const boost::shared_ptr<CustomerOrder>& order) {
  std::vector<boost::weak_ptr<CustomerOrder>>& orders = seldom().customerOrders;
  orders.push_back(order);
  // An order gone meanwhile sorts last; callers keep their orders alive.
  std::stable_sort(orders.begin(), orders.end(),
                   [](const boost::weak_ptr<CustomerOrder>& a, const boost::weak_ptr<CustomerOrder>& b) {
                     const boost::shared_ptr<CustomerOrder> lhs = a.lock();
                     const boost::shared_ptr<CustomerOrder> rhs = b.lock();
                     // Two expired orders must compare as equal, and an expired one never goes
                     // before a live one; otherwise this would not be a valid ordering for the
                     // sort.
                     if (!lhs || !rhs) return lhs && !rhs;
                     return tickLess(lhs->dueDate, rhs->dueDate);
                   });
}

// An order that no longer exists gives a null entry instead of being skipped, so callers have to
// check the entries.
std::vector<boost::shared_ptr<CustomerOrder>> OperationWrapper::getCustomerOrders() const {
  std::vector<boost::shared_ptr<CustomerOrder>> orders;
  if (!seldom_) return orders;
  orders.reserve(seldom_->customerOrders.size());
  for (const boost::weak_ptr<CustomerOrder>& order : seldom_->customerOrders) orders.push_back(order.lock());
  return orders;
}

// The customer orders can only pull the date forward: a work order due on day 10 with a first
// customer order due on day 8 gives 8, and one due on day 12 leaves 10. Without customer orders
// the work order decides alone.
ptime OperationWrapper::getEarlistDueDate() const {
  const boost::shared_ptr<WorkOrder> order = getWorkOrder();
  BOOST_ASSERT(order);
  if (!seldom_ || seldom_->customerOrders.empty()) return order->dueDate;
  const boost::shared_ptr<CustomerOrder> first = seldom_->customerOrders.front().lock();
  BOOST_ASSERT(first);
  return earlierOf(order->dueDate, first->dueDate);
}

// Picks the latest due date, starting from this operation's own work order. With the own order due
// on day 10 and walked orders due on days 12 and 11, the one due on day 12 is returned. On a tie
// the order found first stays.
boost::shared_ptr<WorkOrder> OperationWrapper::getTopWorkOrder() const {
  boost::shared_ptr<WorkOrder> top = getWorkOrder();
  auto examine = [&top](const Operation* last) {
    boost::shared_ptr<WorkOrder> order = last->getWorkOrder();
    BOOST_ASSERT(order && top);
    if (tickLess(top->dueDate, order->dueDate)) top = order;
  };
  routingwalk::lastOperations(this, examine);
  return top;
}

// Unlike getTopWorkOrder this looks for the earliest due date. Comparing the front of each list is
// enough because the lists are kept sorted. The result is empty when neither this operation nor
// the ones walked have customer orders.
boost::shared_ptr<CustomerOrder> OperationWrapper::getTopCustomerOrder() const {
  boost::shared_ptr<CustomerOrder> top;
  if (seldom_ && !seldom_->customerOrders.empty()) top = seldom_->customerOrders.front().lock();
  auto examine = [&top](const Operation* last) {
    const std::vector<boost::shared_ptr<CustomerOrder>> orders = last->getCustomerOrders();
    if (orders.empty()) return;
    const boost::shared_ptr<CustomerOrder>& first = orders.front();
    BOOST_ASSERT(first);
    if (!top || tickLess(first->dueDate, top->dueDate)) top = first;
  };
  routingwalk::lastOperations(this, examine);
  return top;
}

// ---- candidates ---------------------------------------------------------------

void OperationWrapper::refresh() {
  // Taking an own copy first keeps the rebuild from changing lists that other operations still
  // read. The derived lists are emptied before filling, so calling this again does not double
  // them.
  CandidateLists& lists = ownCandidates();
  lists.main.clear();
  lists.tool.clear();
  lists.firstOnResource.reset();
  if (lists.all.size() > kScannedCandidates) {
    lists.firstOnResource.reset(new std::unordered_map<std::string, std::size_t>());
    for (std::size_t i = 0; i < lists.all.size(); ++i) {
      // emplace keeps the first position of a repeated resource, the same candidate a
      // front-to-back scan would find: with candidates 0 and 3 on one resource, the index holds 0.
      // Disabled candidates are indexed as well.
      lists.firstOnResource->emplace(recordOf(*lists.all[i]).resourceId, i);
    }
  }
  for (const Candidate& candidate : lists.all) {
    BOOST_ASSERT(candidate);
    // Such a candidate stays in the full list, where lookups by resource still find it, but is
    // offered neither as main resource nor as tool.
    if (!candidate->resource() || recordOf(*candidate).disable) continue;
    if (candidate->isMainResource()) {
      lists.main.push_back(candidate);
    } else {
      lists.tool.push_back(candidate);
    }
  }
  // Set last: from here on the derived lists and the index agree with the full list, which
  // getUnitBatchSize relies on before it uses stored positions.
  lists.drawn = true;
}

// Drops the candidates on the named resources from the record and from this operation's own list.
// The returned candidates are those the record gives back; the ones dropped here are not added to
// them.
std::vector<OperationWrapper::Candidate> OperationWrapper::leaveOutCandidatesOn(
    const std::set<std::string>& resourceIds) {
  std::vector<Candidate> left;
  if (impl_) left = impl_->leaveOutCandidatesOn(resourceIds);
  const std::vector<Candidate>& all = candidates_->all;
  const auto named = [&resourceIds](const Candidate& candidate) {
    return resourceIds.count(recordOf(*candidate).resourceId) != 0;
  };
  // Leaving before any write keeps shared lists shared when nothing has to go.
  if (std::none_of(all.begin(), all.end(), named)) return left;
  std::vector<Candidate> kept;
  std::copy_if(all.begin(), all.end(), std::back_inserter(kept), [&named](const Candidate& c) { return !named(c); });
  setCandidates(std::move(kept));
  return left;
}

// Copies the pointer, not the lists; the two operations separate when one of them writes through
// ownCandidates. If the source's lists are not drawn yet, refresh draws them in a copy for this
// operation and the source's stay undrawn.
void OperationWrapper::shareCandidatesOf(const OperationWrapper& source) {
  candidates_ = source.candidates_;
  // Whether a candidate counts is settled when it is loaded, so lists drawn
  // once stand for the piece as well.
  if (!candidates_->drawn) refresh();
}

// The static pointer holds a reference of its own, so an operation using these lists sees a count
// of at least two and ownCandidates copies before writing. That keeps the common empty lists
// empty.
const boost::shared_ptr<OperationWrapper::CandidateLists>& OperationWrapper::noCandidates() {
  static const boost::shared_ptr<CandidateLists> kNone = boost::make_shared<CandidateLists>();
  return kNone;
}

// Every change to existing lists must go through here. A sole owner writes in place; otherwise the
// lists are copied first, and references taken into the old ones no longer show this operation's
// candidates. The copy still points to the same candidate objects.
OperationWrapper::CandidateLists& OperationWrapper::ownCandidates() {
  if (candidates_.use_count() > 1) candidates_ = boost::make_shared<CandidateLists>(*candidates_);
  return *candidates_;
}

// Builds new lists instead of changing the old ones, so operations sharing those are unaffected.
// Taking the vector by value keeps it valid even when it was copied from the lists being replaced.
void OperationWrapper::setCandidates(std::vector<Candidate> all) {
  candidates_ = boost::make_shared<CandidateLists>();
  candidates_->all = std::move(all);
  refresh();
}

// The caller may edit the returned list, so the derived lists count as outdated until refresh is
// called. Do not keep the reference past a shareCandidatesOf: writing through it would then change
// both operations' lists.
std::vector<OperationWrapper::Candidate>& OperationWrapper::getCandidateResource() {
  CandidateLists& lists = ownCandidates();
  lists.drawn = false;
  return lists.all;
}

void OperationWrapper::setCandidateResource(const std::vector<Candidate>& candidates) { setCandidates(candidates); }

// Swaps candidates in place by resource; positions and length stay as they are. Holding R1, R2, R3
// and given new ones for R2 and R9, only the R2 slot changes and R9 is ignored. If two given
// candidates name the same resource, the last one is used.
void OperationWrapper::updateCandidateResources(const std::vector<Candidate>& candidates) {
  std::map<std::string, Candidate> byResource;
  for (const Candidate& candidate : candidates) {
    BOOST_ASSERT(candidate);
    byResource[recordOf(*candidate).resourceId] = candidate;
  }
  CandidateLists& lists = ownCandidates();
  lists.drawn = false;
  for (Candidate& slot : lists.all) {
    BOOST_ASSERT(slot);
    const auto found = byResource.find(recordOf(*slot).resourceId);
    if (found == byResource.end()) continue;
    BOOST_ASSERT_MSG(recordOf(*found->second).operationOnResourceId == recordOf(*slot).operationOnResourceId,
                     "a replacing candidate stands for the same operation-on-resource record");
    slot = found->second;
  }
  refresh();
}

std::vector<OperationWrapper::Candidate> OperationWrapper::getCandidateResources(const Resource* resource) const {
  BOOST_ASSERT(resource);
  std::vector<Candidate> found;
  for (const Candidate& candidate : candidates_->all) {
    if (recordOf(*candidate).resourceId == resource->resourceId) found.push_back(candidate);
  }
  return found;
}

// Results are grouped in the order of the id set, not in candidate order: candidates on R2, R1, R2
// asked for R1 and R2 come back as R1, R2, R2.
std::vector<OperationWrapper::Candidate> OperationWrapper::getCandidateResources(
    std::set<std::string> resourceIds) const {
  std::vector<Candidate> found;
  for (const std::string& id : resourceIds) {
    for (const Candidate& candidate : candidates_->all) {
      if (recordOf(*candidate).resourceId == id) found.push_back(candidate);
    }
  }
  return found;
}

// Finds the candidate on the resource, picks the duration rule for the kind of piece, then lets
// the placement's resources override the rule's general size. A resource without a candidate gives
// 1, before the type is even looked at.
int OperationWrapper::getUnitBatchSize(ScheduleTypeEnum::Type type, const Resource* resource,
                                       boost::shared_ptr<OperationSchedule> schedule) const {
  BOOST_ASSERT(resource);
  const std::vector<Candidate>& all = candidates_->all;
  std::vector<Candidate>::const_iterator candidate = all.end();
  // The index exists only for drawn lists longer than the limit, the same condition refresh builds
  // it under. After an edit through getCandidateResource its positions may be wrong, so the list
  // is scanned instead.
  if (candidates_->drawn && all.size() > kScannedCandidates) {
    const std::unordered_map<std::string, std::size_t>& first = candidates_->firstOnResource.valueOrEmpty();
    const auto at = first.find(resource->resourceId);
    if (at != first.end()) candidate = all.begin() + static_cast<std::ptrdiff_t>(at->second);
  } else {
    candidate = std::find_if(all.begin(), all.end(), [resource](const Candidate& c) {
      return recordOf(*c).resourceId == resource->resourceId;
    });
  }
  if (candidate == all.end()) return 1;

  const CandidateResourceImpl& onResource = recordOf(**candidate);
  const CandidateResourceImpl::DurationCalInfo* rule = nullptr;
  switch (type) {
    case ScheduleTypeEnum::processSchedule:
      rule = &onResource.processDuration;
      break;
    case ScheduleTypeEnum::setupSchedule:
      rule = &onResource.setupDuration;
      break;
    case ScheduleTypeEnum::cleanupSchedule:
      rule = &onResource.cleanupDuration;
      break;
    default:
      throw std::runtime_error("工序:" + id_ + " 任务对象不支持,请核实！");
  }

  // Every plan asks this for every piece it takes or gives back: the
  // placement's resources are read in place (main first, then the tools),
  // and not at all when no resource has a size of its own.
  const std::map<std::string, int>& sizes = rule->getUnitBatchSizeWithResource();
  if (schedule && !sizes.empty()) {
    const boost::shared_ptr<CandidateResources>& combination = schedule->getCandidateResources();
    BOOST_ASSERT(combination);
    const auto sizeOn = [&sizes](const Candidate& used) {
      BOOST_ASSERT(used && used->resource());
      return sizes.find(used->resource()->resourceId);
    };
    // The first resource with a size of its own wins. With sizes T2: 4 and a placement on R1 with
    // tools T1 and T2, the answer is 4; adding R1: 2 makes it 2.
    if (combination->mainResource) {
      const auto size = sizeOn(combination->mainResource);
      if (size != sizes.end()) return size->second;
    }
    for (const Candidate& used : combination->toolResources) {
      const auto size = sizeOn(used);
      if (size != sizes.end()) return size->second;
    }
  }
  return rule->unitBatchSize;
}

// ---- placement ---------------------------------------------------------------

void OperationWrapper::setSchedule(boost::shared_ptr<OperationSchedule> schedule) {
  // A wrong type is only logged; the schedule is stored all the same. An empty schedule is valid
  // input and is how setUnAssigned detaches a placement.
  if (type_ != SUB_OPERATION) {
    LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(),
                    " schedule info is invalid for operation:" << id_ << " is not sub operation!");
  }
  schedule_ = std::move(schedule);
}

void OperationWrapper::assign(OperationSchedule* schedule) {
  BOOST_ASSERT(schedule);
  // The neighbours' new switch pieces go in first, so that the plans never
  // hold this placement next to switch pieces computed without it.
  if (schedule->getCarriedCleanup()) OperationSchedule::replaceSchedule(schedule->getCarriedCleanup());
  if (schedule->getCarriedSetup()) OperationSchedule::replaceSchedule(schedule->getCarriedSetup());
  // schedule_ must be set before the placement is counted: OperationSchedule::setAssigned calls
  // increaseCounter right after this method, and that hands schedule_ to the counters.
  setSchedule(schedule->getShared());
  schedule->setOperation(this);
  BOOST_ASSERT(schedule->getCandidateResources());
  schedule->getCandidateResources()->setAssigned(schedule);
}

// A sub-operation answers false only if it and its parent are both complete and it has no
// placement.
bool OperationWrapper::isAllAssigned() const {
  if (type_ == SUB_OPERATION) {
    if (status_ != StatusEnum::complete) return true;
    const boost::shared_ptr<Operation> parent = parent_operation_.lock();
    BOOST_ASSERT(parent);
    if (parent->getStatus() != StatusEnum::complete) return true;
    return isPlaced(schedule_);
  }
  if (status_ == StatusEnum::feedback) return true;
  // Both conditions are needed: with every child placed but a quantity of 10 left over, the answer
  // is still false. Without children the left quantity decides alone.
  for (const boost::shared_ptr<Operation>& child : splitted_operations_) {
    BOOST_ASSERT(child);
    if (!isPlaced(child->getSchedule())) return false;
  }
  return getLeftQuantity() == 0;
}

bool OperationWrapper::needSchedule() const {
  // Written as a negated comparison so that a quantity that is not a number also counts as nothing
  // left.
  if (!(getLeftQuantity() > 0)) return false;
  return isPrevAssigned({});
}

// ---- failure reasons, tags ----------------------------------------------------

void OperationWrapper::clearFailedReason() {
  // The index describes the held list, so it has to go whenever that list is emptied or replaced;
  // a stale one would misjudge which reasons are already present.
  failed_reason_index_.reset();
  if (failed_reason_) failed_reason_->clear();
}

void OperationWrapper::setFailedReason(const Json::Value& reasons) {
  failed_reason_index_.reset();
  if (failed_reason_) {
    *failed_reason_ = reasons;
  } else if (!reasons.isNull()) {
    failed_reason_.reset(new Json::Value(reasons));
  }
}

void OperationWrapper::appendFailedReason(const Json::Value& reason) {
  Json::Value& held = failed_reason_.made();
  // The append may leave the list unchanged, so the size before and after tells whether the index
  // has an entry to take in.
  const Json::ArrayIndex before = held.size();
  appendFailedReasonOnce(held, reason);
  if (held.size() != before) failed_reason_index_.noteAppended(held);
}

void OperationWrapper::appendFailedReasons(const Json::Value& more) {
  // Returning here also avoids creating a holder for an operation that has no reasons.
  if (more.isNull() || (more.isArray() && more.empty())) {
    // Nothing to add; the held value is still checked to be a list.
    if (failed_reason_ && !failed_reason_->isNull() && !failed_reason_->isArray()) {
      throw std::invalid_argument("failed reasons must be a list, not a single value");
    }
    return;
  }
  failed_reason_index_.appendOnce(failed_reason_.made(), more);
}

const boost::shared_ptr<OperationSchedule>& OperationWrapper::getOrignalSchedule() const {
  return orignal_schedule_.valueOrEmpty();
}

// An empty schedule frees the holder instead of storing a null pointer in it.
void OperationWrapper::setOrignalSchedule(boost::shared_ptr<OperationSchedule> schedule) {
  if (schedule) {
    orignal_schedule_.reset(new boost::shared_ptr<OperationSchedule>(std::move(schedule)));
  } else {
    orignal_schedule_.reset();
  }
}

// Rebuilds the tags from the status alone, so tags given through setBreakLimitTags do not survive
// this call.
void OperationWrapper::updateBreakLimitTags() {
  if (seldom_) seldom_->breakLimitTags.clear();
  if (status_ == StatusEnum::locked) seldom().breakLimitTags.insert(utility::TimeSlot::frozen);
}

// ---- seldom members ------------------------------------------------------------

OperationWrapper::Seldom& OperationWrapper::seldom() { return seldom_.made(); }

// Replaces this operation's whole block, or drops it when the source has none. Cancelled
// operations stay with the source, and the last schedule info is duplicated so that a change to
// one does not show in the other.
void OperationWrapper::copySeldomOf(const OperationWrapper& source) {
  if (!source.seldom_) {
    seldom_.reset();
    return;
  }
  seldom_.reset(new Seldom(*source.seldom_));
  seldom_->cancelledOperations.clear();
  if (source.seldom_->lastScheduledInfo) {
    seldom_->lastScheduledInfo = boost::make_shared<LastScheduleInfo>(*source.seldom_->lastScheduledInfo);
  }
}

// Replaces the orders rather than merging them, and the copied list keeps the source's due date
// order. When there is nothing to take, an existing block is emptied but none is created.
void OperationWrapper::takeCustomerOrdersOf(const OperationWrapper& source) {
  if (source.seldom_ && !source.seldom_->customerOrders.empty()) {
    seldom().customerOrders = source.seldom_->customerOrders;
  } else if (seldom_) {
    seldom_->customerOrders.clear();
  }
}

// The static empty set lets a reference be returned without a block. A reference into the block
// ends with it, for example when copySeldomOf replaces it.
const std::set<std::string>& OperationWrapper::getTags() const {
  static const std::set<std::string> none;
  return seldom_ ? seldom_->tags : none;
}

const std::vector<boost::shared_ptr<Operation>>& OperationWrapper::getCancelledOperations() const {
  static const std::vector<boost::shared_ptr<Operation>> none;
  return seldom_ ? seldom_->cancelledOperations : none;
}

std::unordered_set<utility::TimeSlot::Tag> OperationWrapper::getBreakLimitTags() const {
  return seldom_ ? seldom_->breakLimitTags : std::unordered_set<utility::TimeSlot::Tag>();
}

// Storing an empty value matters only if there is a block to overwrite; otherwise none is made.
// The setters below follow the same rule.
void OperationWrapper::setBreakLimitTags(const std::unordered_set<utility::TimeSlot::Tag>& tags) {
  if (seldom_ || !tags.empty()) seldom().breakLimitTags = tags;
}

const boost::shared_ptr<IOperation::LastScheduleInfo>& OperationWrapper::getLastScheduledInfo() const {
  static const boost::shared_ptr<LastScheduleInfo> none;
  return seldom_ ? seldom_->lastScheduledInfo : none;
}

void OperationWrapper::setLastScheduledInfo(const boost::shared_ptr<LastScheduleInfo>& info) {
  if (seldom_ || info) seldom().lastScheduledInfo = info;
}

const boost::shared_ptr<ptime>& OperationWrapper::getExtraEarlistStart() const {
  static const boost::shared_ptr<ptime> none;
  return seldom_ ? seldom_->extraEarliestStart : none;
}

void OperationWrapper::setExtraEarlistStart(const boost::shared_ptr<ptime>& time) {
  if (seldom_ || time) seldom().extraEarliestStart = time;
}

boost::shared_ptr<OperationAssignStrategy> OperationWrapper::getAssignStrategy() const {
  return seldom_ ? seldom_->assignStrategy : boost::shared_ptr<OperationAssignStrategy>();
}

void OperationWrapper::setAssignStrategy(boost::shared_ptr<OperationAssignStrategy> strategy) {
  if (seldom_ || strategy) seldom().assignStrategy = std::move(strategy);
}

// ---- counters ----------------------------------------------------------------

const std::vector<boost::shared_ptr<kernel::ICounter>>& OperationWrapper::getCounters() const {
  static const std::vector<boost::shared_ptr<kernel::ICounter>> kNone;
  return counters_ ? *counters_ : kNone;
}

// The list must come sorted by the end of the effective period, with counters without a period
// first, since nothing here sorts it and countersOver searches it by halving. The argument is
// copied once, and the children then share that copy.
void OperationWrapper::setCounters(const std::vector<boost::shared_ptr<kernel::ICounter>>& counters) {
  counters_ = boost::make_shared<std::vector<boost::shared_ptr<kernel::ICounter>>>(counters);
  for (const boost::shared_ptr<Operation>& child : splitted_operations_) {
    OperationWrapper* piece = dynamic_cast<OperationWrapper*>(child.get());
    BOOST_ASSERT_MSG(piece, "split children are run-time operations");
    piece->counters_ = counters_;
    // Placements made before the change must weigh on the new counters too.
    if (isPlaced(piece->schedule_)) {
      const WorkSchedule* process = piece->schedule_->getSchedule(ScheduleTypeEnum::processSchedule);
      BOOST_ASSERT(process);
      piece->increaseCounter(process->beginTime(), process->endTime());
    }
  }
}

// Returns the counters whose period overlaps the span; merely touching is not enough. For a span
// from 10 to 15, a period 0 to 10 is out, 5 to 20 is in, and 15 to 30 is out.
std::vector<boost::shared_ptr<kernel::ICounter>> OperationWrapper::countersOver(const ptime& begin,
                                                                                const ptime& end) const {
  std::vector<boost::shared_ptr<kernel::ICounter>> over;
  if (!counters_) return over;
  // A counter without an effective period never applies; it ranks as ending
  // before everything so that the search stays a partition.
  auto endsAfterBegin = [&begin](const boost::shared_ptr<kernel::ICounter>& counter) {
    BOOST_ASSERT(counter);
    return !counter->effectiveTime.empty() && tickLess(begin, counter->effectiveTime.endTime());
  };
  const auto first = std::partition_point(
      counters_->begin(), counters_->end(),
      [&endsAfterBegin](const boost::shared_ptr<kernel::ICounter>& c) { return !endsAfterBegin(c); });
  // Not a stop at the first counter beginning at or after `end`: the order
  // is by end, so a later counter may still begin earlier.
  for (auto it = first; it != counters_->end(); ++it) {
    if (endsAfterBegin(*it) && tickLess((*it)->effectiveTime.beginTime(), end)) over.push_back(*it);
  }
  return over;
}

// Only asks the counters and calls no increase, so it can be used before a placement is made. An
// empty result means that no counter over the span objected.
boost::shared_ptr<kernel::ICounter> OperationWrapper::getFirstIllegalCounter(const ptime& begin,
                                                                             const ptime& end) const {
  const std::vector<boost::shared_ptr<kernel::ICounter>> over = countersOver(begin, end);
  if (over.empty()) return {};
  const kernel::ICounter::Block block(begin, end, 1);
  for (const boost::shared_ptr<kernel::ICounter>& counter : over) {
    if (!counter->testIncrease(schedule_.get(), block)) return counter;
  }
  return {};
}

void OperationWrapper::increaseCounter(const ptime& begin, const ptime& end) {
  const std::vector<boost::shared_ptr<kernel::ICounter>> over = countersOver(begin, end);
  if (over.empty()) return;
  const kernel::ICounter::Block block(begin, end, 1);
  for (const boost::shared_ptr<kernel::ICounter>& counter : over) counter->increase(schedule_.get(), block);
}

// Needs the same begin and end that were given to increaseCounter, or other counters would be
// reduced. It also has to run while schedule_ is still set, which is why setUnAssigned calls it
// before detaching the placement.
void OperationWrapper::decreaseCounter(const ptime& begin, const ptime& end) {
  const std::vector<boost::shared_ptr<kernel::ICounter>> over = countersOver(begin, end);
  if (over.empty()) return;
  const kernel::ICounter::Block block(begin, end, 1);
  for (const boost::shared_ptr<kernel::ICounter>& counter : over) counter->decrease(schedule_.get(), block);
}

}  // namespace aps
