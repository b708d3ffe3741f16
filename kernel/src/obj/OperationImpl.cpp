/*
 * Fills an operation from one input record and answers later questions about it. bindRecord takes
 * the fields in a fixed order: the work order comes first because time limits, priority and specs
 * draw on it, and the quantity comes before the candidates because it sizes them. Members that few
 * operations need sit in a separate block behind seldom_, created by the first call of seldom().
 * Candidates land in allCandidates during binding, and refresh later spreads those with a resource
 * over the main and tool lists.
 */
#include "kernel/obj/OperationImpl.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/make_shared.hpp>
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "obj/TickOrder.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/CandidateResourceImpl.h"
#include "kernel/obj/InputDuration.h"
#include "kernel/obj/InputProduct.h"
#include "kernel/obj/OutputProduct.h"
#include "kernel/obj/PlanUnit.h"
#include "kernel/obj/Product.h"
#include "kernel/obj/Spec.h"
#include "kernel/obj/SpecKey.h"
#include "kernel/obj/SpecList.h"
#include "kernel/obj/WorkOrder.h"
#include "libkestrel/time/MinDurInfo.h"
#include "objweave/Binder.h"
#include "objweave/EnumHelper.h"

namespace aps {

using boost::posix_time::ptime;
using boost::posix_time::time_duration;

namespace {

typedef boost::shared_ptr<CandidateResource> CandidatePtr;

const ptime kDefaultEarliest = tickorder::defaultEarliest();
const ptime kDefaultLatest = tickorder::defaultLatest();
using tickorder::earlierOf;
using tickorder::laterOf;
using tickorder::tickLess;

// The same binding error with the operation named after the reason: the key
// path alone does not say which entry of the operation file is wrong.
objweave::ParseErrorException naming(const objweave::ParseErrorException& error, const std::string& operationId) {
  // Names are added from the innermost outward, as bindCandidates does, so the old path is walked
  // from its end to come out in the same order.
  objweave::ParseErrorException named(error.getReason() + " (operation:[" + operationId + "])");
  const std::vector<std::string>& path = error.getKeyPath();
  for (std::vector<std::string>::const_reverse_iterator it = path.rbegin(); it != path.rend(); ++it) {
    named.addParentNodeName(*it);
  }
  return named;
}

}  // namespace

OperationImpl::OperationImpl() : earliestBeginTime(kDefaultEarliest), latestEndTime(kDefaultLatest) {}

// Delegates so that an operation made from an id alone starts with the same open time window.
OperationImpl::OperationImpl(const std::string& id) : OperationImpl() { operationId = id; }

OperationImpl::~OperationImpl() = default;

// The operation does not keep its work order alive; the result is empty when none was bound or the
// order is gone.
boost::shared_ptr<WorkOrder> OperationImpl::getWorkOrder() const { return workOrder.lock(); }

boost::shared_ptr<PlanUnit> OperationImpl::getPlanUnit() const { return planUnit.lock(); }

boost::shared_ptr<Product> OperationImpl::getWorkOrderProduct() const {
  // Operations without a work order are loaded (with an ERROR line) and
  // reach the comparators that ask for products; they make no product.
  const boost::shared_ptr<WorkOrder> order = workOrder.lock();
  return order ? order->product : boost::shared_ptr<Product>();
}

void OperationImpl::resetMinDurWithPrev() { minTimeConstraint = time_duration(0, 0, 0); }

// Appends to the two lists without clearing them, so it belongs after binding and once per set of
// candidates. A candidate without a resource stays in allCandidates but enters neither list.
void OperationImpl::refresh() {
  for (const CandidatePtr& candidate : allCandidates) {
    if (!candidate->resource()) continue;
    if (candidate->isMainResource()) {
      seldom().mainCandidates.push_back(candidate);
    } else {
      seldom().toolCandidates.push_back(candidate);
    }
  }
}

// Takes the candidates on the given resources out of every list and returns them. Both halves keep
// their order, and when nothing matches the operation is left untouched.
std::vector<CandidatePtr> OperationImpl::leaveOutCandidatesOn(const std::set<std::string>& resourceIds) {
  const auto named = [&resourceIds](const CandidatePtr& candidate) {
    return candidate && candidate->getImpl() && resourceIds.count(candidate->getImpl()->resourceId) != 0;
  };
  std::vector<CandidatePtr> left;
  std::vector<CandidatePtr> kept;
  for (const CandidatePtr& candidate : allCandidates) (named(candidate) ? left : kept).push_back(candidate);
  if (left.empty()) return left;
  allCandidates.swap(kept);
  // Testing seldom_ first keeps this call from creating the block just to remove nothing from it.
  if (seldom_) {
    seldom().mainCandidates.remove_if(named);
    seldom().toolCandidates.remove_if(named);
  }
  // Every rule sized this quantity when it was bound.
  maxProcessDur = time_duration(0, 0, 0);
  // The longest duration may have belonged to a removed candidate, so it is built up again from
  // zero. With 2 h and 5 h held and the 5 h one removed, the result is 2 h; with no candidate left
  // it stays zero.
  for (const CandidatePtr& candidate : allCandidates) {
    const time_duration processing = candidate->getImpl()->processDuration.calDur(quantity);
    if (!processing.is_not_a_date_time() && processing > maxProcessDur) maxProcessDur = processing;
  }
  return left;
}

void OperationImpl::setBind(objweave::Binder* binder, bool decoding) { bindRecord(binder, decoding, true); }

// Binds exactly as setBind does, work order included when the record names one; only the error
// line about a missing order is dropped.
void OperationImpl::setBindWithoutWorkOrder(objweave::Binder* binder, bool decoding) {
  bindRecord(binder, decoding, false);
}

void OperationImpl::bindRecord(objweave::Binder* binder, bool decoding, bool ownWorkOrder) {
  log4cplus::Logger logger = log4cplus::Logger::getRoot();

  binder->bind("operationId", operationId, nullptr);
  // The current value doubles as the default, so a record without the key leaves the member as it
  // was.
  operationType.edit([&](std::string& type) { binder->bind("operationType", type, &type); });
  partCapacityType.edit([&](std::string& type) { binder->bind("partCapacityType", type, &type); });

  typedef objweave::EnumHelper<ConnTypeEnum> ConnWord;
  // Unlike its neighbours, a missing connType falls back to NONE and not to the value held before.
  static const ConnWord kNoConnection(ConnTypeEnum::NONE);
  ConnWord word(connType);
  binder->bind("connType", word, &kNoConnection);
  connType = word.getValue();

  binder->bind("minTimeConstraint", minTimeConstraint, &minTimeConstraint);
  if (decoding) refuseNegativeDuration("minTimeConstraint", minTimeConstraint);
  binder->bind("maxTimeConstraint", maxTimeConstraint, &maxTimeConstraint);

  // "splitInfo" is the older name of the same rule; it is not even looked at
  // when the current name is given.
  binder->bind("minProcessDur", minProcessDur);
  if (!minProcessDur) {
    binder->bind("splitInfo", minProcessDur);
  }

  binder->bind("roundEarliestBegin", roundEarliestBegin, &roundEarliestBegin);
  tags.edit([&](std::set<std::string>& listed) { binder->bind("tags", listed, &listed); });
  // From here on the seldom block exists, even if its members all stay empty.
  binder->bind("group", seldom().group);

  bindWorkOrder(binder);
  const boost::shared_ptr<WorkOrder> order = workOrder.lock();
  if (!order && ownWorkOrder) {
    LOG4CPLUS_ERROR(logger, "工序:" << operationId << " 没有找到制造订单信息");
  }

  binder->bind("operationInputMaterial", seldom().inputItems, &seldom().inputItems);
  binder->bind("operationOutputMaterial", seldom().outputItems, &seldom().outputItems);

  // Candidates are collected in a local list first: they can be checked only after the quantity is
  // known, and only accepted ones may reach allCandidates.
  std::vector<CandidatePtr> listed;
  static const std::vector<CandidatePtr> kNone;
  try {
    binder->bind("operationOnResource", listed, &kNone);
  } catch (const objweave::ParseErrorException& error) {
    throw naming(error, operationId);
  }

  binder->bind("operationCode", operationCode, &operationCode);
  binder->bind("prevOperationId", seldom().prevOperationId);
  binder->bind("nextOperationId", seldom().nextOperationId);

  binder->bind("quantity", quantity, nullptr);
  // Clamped before bindCandidates runs, so no duration rule is asked to size a negative amount.
  if (quantity < 0) {
    LOG4CPLUS_ERROR(logger, "operation:" << operationId << "'s quantity is negative! now reset to zero");
    quantity = 0;
  }

  binder->bind("processDur", processDur);
  binder->bind("cleanupDur", seldom().cleanupDur);
  binder->bind("setupDur", seldom().setupDur);
  // A process shorter than a second cannot be placed on a calendar counted
  // in seconds; such input means "not known", taken as an hour.
  const time_duration oneSecond = boost::posix_time::seconds(1);
  // Both ends are exclusive: 0 s and 500 ms become one hour, while exactly 1 s is kept. A new
  // duration object replaces the pointer, so another holder of the old one sees no change.
  if (processDur && !processDur->is_special() && *processDur > -oneSecond && *processDur < oneSecond) {
    processDur = boost::make_shared<time_duration>(boost::posix_time::hours(1));
  }

  binder->bind("earliestBeginTime", earliestBeginTime, &earliestBeginTime);
  binder->bind("latestEndTime", latestEndTime, &latestEndTime);
  // The window can only shrink here: an operation open from 08:00 in an order open from 10:00
  // starts at 10:00, and the earlier of its own end and the due date wins.
  if (order) {
    earliestBeginTime = laterOf(earliestBeginTime, order->earliestBeginTime);
    latestEndTime = earlierOf(latestEndTime, order->dueDate);
  }

  // An operation that gives no priority inherits that of its order; without an order it keeps its
  // own.
  const int defaultPriority = order ? order->priority : priority;
  binder->bind("priority", priority, &defaultPriority);

  bindCandidates(listed);
  bindSpecs(binder, order);
}

// Both members are set at the very end, so a record whose plan unit is not found throws before
// either has changed.
void OperationImpl::bindWorkOrder(objweave::Binder* binder) {
  boost::shared_ptr<WorkOrder> order;
  static const boost::shared_ptr<WorkOrder> kNoOrder;
  binder->bindForeginKey("workOrderId", order, &kNoOrder);
  if (!order) return;

  std::string planUnitId;
  binder->bind("planUnitId", planUnitId, nullptr);
  boost::shared_ptr<PlanUnit> unit;
  // Only the units of this order are searched, so the id of a unit under another order counts as
  // not found.
  for (const boost::shared_ptr<PlanUnit>& candidate : order->planUnits) {
    if (candidate && candidate->id == planUnitId) {
      unit = candidate;
      break;
    }
  }
  if (!unit) {
    throw std::runtime_error("operation:" + operationId + " plan unit :" + planUnitId + " not found!");
  }
  workOrder = order;
  planUnit = unit;
}

// Works in two passes: the first drops entries without a resource id and sizes the rest, the
// second drops duplicates and fills allCandidates.
void OperationImpl::bindCandidates(const std::vector<CandidatePtr>& listed) {
  log4cplus::Logger logger = log4cplus::Logger::getRoot();
  std::vector<CandidatePtr> kept;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const CandidatePtr& candidate = listed[i];
    const CandidateResourceImpl& record = *candidate->getImpl();
    if (record.resourceId.empty()) {
      LOG4CPLUS_ERROR(logger, "工序[" << operationId << "]存在候选主资源id为空的情况，请核实数据！");
      continue;
    }
    time_duration processing;
    try {
      processing = record.processDuration.calDur(quantity);
    } catch (const std::exception& error) {
      // A rule that cannot size this operation would fail at every
      // placement; stop here, where the rule can still be named.
      objweave::ParseErrorException where(error.what());
      where.addParentNodeName("processDuration");
      where.addParentNodeName("[" + std::to_string(i) + "]");
      where.addParentNodeName("operationOnResource");
      throw naming(where, operationId);
    }
    // Taken before duplicates are dropped, so a duplicate's duration counts too.
    if (!processing.is_not_a_date_time() && processing > maxProcessDur) maxProcessDur = processing;
    kept.push_back(candidate);
  }

  // Two candidates on one resource with one match code would be offered
  // twice as the same combination.
  std::map<std::string, std::vector<const CandidateResourceImpl*>> retained;
  // The first of a pair wins, and a candidate without a match code is never a duplicate. Given
  // R1/A, R1/A, R1 without a code and R1 without a code, only the second is dropped. The raw
  // pointers stay valid because kept holds the candidates throughout the loop.
  for (const CandidatePtr& candidate : kept) {
    const CandidateResourceImpl& record = *candidate->getImpl();
    std::vector<const CandidateResourceImpl*>& same = retained[record.resourceId];
    bool duplicate = false;
    if (record.matchCode) {
      for (const CandidateResourceImpl* earlier : same) {
        if (earlier->matchCode && *earlier->matchCode == *record.matchCode) {
          duplicate = true;
          break;
        }
      }
    }
    if (duplicate) continue;
    same.push_back(&record);
    allCandidates.push_back(candidate);
  }
}

// Merges the order's specs into the operation's own and sorts them together. The sort is not
// stable, so specs that compare equal may end up in either order.
void OperationImpl::bindSpecs(objweave::Binder* binder, const boost::shared_ptr<WorkOrder>& order) {
  bindSpecList(binder, "specs", specs);
  if (order) specs.insert(specs.end(), order->spec.begin(), order->spec.end());
  const SpecKey::Comparator less;
  std::sort(specs.begin(), specs.end(), [&](const Spec* a, const Spec* b) { return less(a, b); });
}

// ---- seldom members ------------------------------------------------------------

bool OperationImpl::Seldom::empty() const {
  // A member added to Seldom must be tested here as well, or clearIfEmpty could discard the block
  // while that member still holds a value.
  return !setupDur && !cleanupDur && !group && !prevOperationId && !nextOperationId && inputItems.empty() &&
         outputItems.empty() && mainCandidates.empty() && toolCandidates.empty();
}

OperationImpl::Seldom& OperationImpl::seldom() { return seldom_.made(); }

namespace {

// An unset gap counts as the shortest, and equal gaps are not longer, so the line already held
// keeps its place.
bool longerGap(const boost::shared_ptr<boost::posix_time::time_duration>& a,
               const boost::shared_ptr<boost::posix_time::time_duration>& b) {
  return a && (!b || *b < *a);
}

// Keeps the longest minimum gap at the first line of each product among those added. With P at 1 h
// held, taking P at 3 h puts it in front; taking P at 2 h next appends it, because it is compared
// with the 3 h line. A line already held, by pointer, is skipped.
template <class Line>
void takeLines(std::vector<boost::shared_ptr<Line>>& held, const std::vector<boost::shared_ptr<Line>>& taken) {
  for (const boost::shared_ptr<Line>& line : taken) {
    if (!line || std::find(held.begin(), held.end(), line) != held.end()) continue;
    const auto first = std::find_if(held.begin(), held.end(), [&line](const boost::shared_ptr<Line>& mine) {
      return mine->productId == line->productId;
    });
    if (first != held.end() && longerGap(line->minTimeConstraint, (*first)->minTimeConstraint)) {
      held.insert(first, line);
    } else {
      held.push_back(line);
    }
  }
}

}  // namespace

// Leaves early so that a member without material lines does not make this operation create its
// seldom block.
void OperationImpl::takeMaterialLines(const IOperation& member) {
  if (member.getInputItems().empty() && member.getOutputItems().empty()) return;
  takeLines(seldom().inputItems, member.getInputItems());
  takeLines(seldom().outputItems, member.getOutputItems());
}

// Can only move the begin later; a release before the current limit changes nothing.
void OperationImpl::waitForRelease(const boost::posix_time::ptime& release) {
  earliestBeginTime = laterOf(earliestBeginTime, release);
}

// Gives the whole block back once its last value is gone.
void OperationImpl::clearPrevOperationId() {
  if (seldom_) seldom_->prevOperationId.reset();
  seldom_.clearIfEmpty();
}

void OperationImpl::clearNextOperationId() {
  if (seldom_) seldom_->nextOperationId.reset();
  seldom_.clearIfEmpty();
}

}  // namespace aps
