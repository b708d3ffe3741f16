/*
 * Follows a placed piece with the later work order types of its customer order, on the same
 * resource and close behind it. init turns the configured type sequences into routing links;
 * process then walks the sequences starting with the piece's type, and placeLaterType finds and
 * places one operation per later type. Candidates come through a Visitor, first from the parked
 * nodes of the selection cache, then from the remaining operations. What leaves a source is kept
 * in taken_, and whole operations with their earlier pieces in wholes_, so that rollback can
 * restore both until makeEffective drops them.
 */
#include "torven/strategy/ContinuousScheduleForWorkOrderType.h"

#include <algorithm>
#include <iterator>
#include <list>
#include <map>
#include <stdexcept>
#include <string>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/make_shared.hpp>
#include <json/value.h>

#include "kernel/kernel/ApsContext.h"
#include "kernel/kernel/RegistersKey.h"
#include "kernel/kernel/RegistrationGroup.h"
#include "kernel/kernel/SchedulingParameter.h"
#include "kernel/obj/AssignedResources.h"
#include "kernel/obj/CandidateResource.h"
#include "kernel/obj/Resource.h"
#include "kernel/obj/RoutingCycleCheck.h"
#include "kernel/strategy/CacheForOperationSelection.h"
#include "kernel/strategy/DefaultOperationSelectStrategy.h"
#include "kernel/utility/IOperationAssignHelper.h"
#include "objweave/Binder.h"
#include "objweave/BinderImpBase.h"
#include "objweave/ParseErrorException.h"
#include "strategy/OperationFamily.h"
#include "strategy/RegistrationGroups.h"
#include "strategy/WorkOrderOf.h"

namespace torven {

using boost::posix_time::ptime;
using boost::posix_time::time_duration;

namespace {

// Answers of placeLaterType. kNoCandidate means that this source holds nothing suitable and the
// next may be asked; kFailed means that a candidate was found but could not be used.
constexpr int kAccepted = 0;
constexpr int kFailed = 1;
constexpr int kNoCandidate = 2;

// How many days after the previous end a later type may be searched.
const time_duration kSearchSpan = boost::posix_time::hours(24 * 10);

}  // namespace

// The candidates of one source, read in source order, and the removal of
// one that was placed: a vector of parked nodes of the selection cache, or
// the list of operations still to be placed.
template <>
class Visitor<std::vector<boost::shared_ptr<aps::CacheForOperationSelection::CachedNode>>> {
 public:
  typedef std::vector<boost::shared_ptr<aps::CacheForOperationSelection::CachedNode>> Nodes;
  Visitor(const boost::shared_ptr<aps::CacheForOperationSelection>& cache, const std::string& key,
          const Nodes& nodes)
      : cache_(cache), key_(key), nodes_(nodes) {}
  template <class F>
  aps::Operation* find(F&& fits) const {
    // Empty nodes and nodes without an operation are skipped; the first match in parked order is
    // returned.
    for (const auto& node : nodes_) {
      if (node && node->operation && fits(node->operation)) return node->operation;
    }
    return nullptr;
  }
  // Takes the operation's node out and says where it was parked.
  ContinuousScheduleForWorkOrderType::Taken remove(aps::Operation* operation) {
    ContinuousScheduleForWorkOrderType::Taken taken;
    taken.operation = operation;
    taken.cache = cache_;
    taken.cacheKey = key_;
    // The parking time is noted with the key because rollback needs both to park the operation
    // again.
    for (const auto& node : nodes_) {
      if (node && node->operation == operation) {
        taken.cacheTime = node->time;
        break;
      }
    }
    cache_->takePending(key_, operation);
    return taken;
  }

 private:
  boost::shared_ptr<aps::CacheForOperationSelection> cache_;
  std::string key_;
  Nodes nodes_;  // a copy: taking a node out changes the cache's vector
};

template <>
class Visitor<std::list<aps::Operation*>> {
 public:
  // Works on the caller's own list, not on a copy, so a removal is seen by the caller at once.
  explicit Visitor(std::list<aps::Operation*>& operations) : operations_(operations) {}
  template <class F>
  aps::Operation* find(F&& fits) const {
    for (aps::Operation* operation : operations_) {
      if (operation && fits(operation)) return operation;
    }
    return nullptr;
  }
  // Takes the operation out and says at which place of the list it stood.
  ContinuousScheduleForWorkOrderType::Taken remove(aps::Operation* operation) {
    ContinuousScheduleForWorkOrderType::Taken taken;
    taken.operation = operation;
    // The list is remembered by address, so it must outlive the entry in taken_, until either
    // rollback or makeEffective.
    taken.list = &operations_;
    // The position grows by one for each element passed over: taking B out of A, B, C passes one
    // element. It refers to the list as it stood at this removal, not to its original state.
    for (auto it = operations_.begin(); it != operations_.end(); ++it, ++taken.position) {
      if (*it == operation) {
        operations_.erase(it);
        break;
      }
    }
    return taken;
  }

 private:
  std::list<aps::Operation*>& operations_;
};

// The state of one call of `process` shared with the placements of its
// later types.
struct ContinuousScheduleForWorkOrderType::Placement {
  const Parameter& parameter;
  aps::Operation* piece;
  std::string pieceKey;
  std::string customerOrder;
  // Where the search for the next later type begins: the piece's end at first, then the end of the
  // type placed last.
  ptime chainEnd;
  // Later types accepted in the current sequence; process sets it back to zero for each sequence
  // it walks.
  std::size_t count = 0;
  // Set once any candidate turned up, even if it was not placed. It separates a failed follow-up,
  // which refuses the piece, from having nothing to follow with, which accepts it.
  bool found = false;
  bool late = false;
  // Meaningful only after a placement succeeded; when late is set, process moves the piece by this
  // amount.
  time_duration gap = time_duration(0, 0, 0);
};

ContinuousScheduleForWorkOrderType::ContinuousScheduleForWorkOrderType() : toleranceDur(0, 30, 0) {}
ContinuousScheduleForWorkOrderType::~ContinuousScheduleForWorkOrderType() = default;

void ContinuousScheduleForWorkOrderType::setBind(objweave::Binder* binder, bool decoding) {
  if (decoding && binder->getBinderImp()) {
    helper = binder->getBinderImp()->getForeignObj<aps::IOperationAssignHelper*>("helper");
  }
  binder->bind("workOrderTypes", workOrderTypes, nullptr);
  static const time_duration kTolerance(0, 30, 0);
  binder->bind("toleranceDur", toleranceDur, &kTolerance);
  // The checks and the clean-up below apply to values just read, so encoding ends here.
  if (!decoding) return;
  // Zero is allowed and then demands that the follower begins no later than the piece ends.
  if (toleranceDur.is_negative()) {
    throw objweave::ParseErrorException("toleranceDur",
                                        "[" + boost::posix_time::to_simple_string(toleranceDur) + "] must not be negative");
  }
  // A type twice in one sequence would make its operations their own
  // routing successors (or close a loop through the types between).
  for (std::size_t i = 0; i < workOrderTypes.size(); ++i) {
    const std::vector<std::string>& sequence = workOrderTypes[i];
    for (std::size_t j = 1; j < sequence.size(); ++j) {
      // find returns its end iterator when the type is new. In the sequence A, B, A the entry at
      // index 2 is found at index 0, so the error points to entry 2.
      if (std::find(sequence.begin(), sequence.begin() + j, sequence[j]) == sequence.begin() + j) continue;
      objweave::ParseErrorException error(std::to_string(j), "[" + sequence[j] + "] repeats a type of its sequence");
      // Parent names are added from the inside out: first the index of the sequence, then the key
      // that holds them all.
      error.addParentNodeName(std::to_string(i));
      error.addParentNodeName("workOrderTypes");
      throw error;
    }
  }
  // Empty sequences are dropped because init and process read the first type of each one. The
  // original index is kept for messages: if the first of two sequences is empty, the other moves
  // to index 0 but its place stays 1.
  std::vector<std::vector<std::string>> kept;
  sequencePlaces_.clear();
  for (std::size_t i = 0; i < workOrderTypes.size(); ++i) {
    if (workOrderTypes[i].empty()) continue;
    kept.push_back(std::move(workOrderTypes[i]));
    sequencePlaces_.push_back(i);
  }
  workOrderTypes.swap(kept);
}

namespace {

// The refusal of the sequence whose links closed `loop`: its key, its types
// and the loop's operations in routing order, each with its type.
std::string loopClosedBy(std::size_t place, const std::vector<std::string>& sequence,
                         const std::vector<aps::Operation*>& loop) {
  std::string types;
  for (const std::string& type : sequence) types += (types.empty() ? "" : ", ") + type;
  std::string operations;
  for (aps::Operation* operation : loop) {
    const aps::WorkOrder* order = workOrderOf(operation);
    operations += operation->getId() + (order ? " (" + order->type + ")" : std::string()) + " -> ";
  }
  // Repeats the first operation to show where the loop closes, so the loop must not be empty; init
  // checks that before calling.
  operations += loop.front()->getId();
  return "conf.json: continuousScheduleForWorkOrderType.workOrderTypes." + std::to_string(place) + " [" + types +
         "] closes a routing loop: " + operations;
}

}  // namespace

void ContinuousScheduleForWorkOrderType::init(aps::ApsContext* context) {
  // type -> customer order -> operations, in list order.
  std::map<std::string, std::map<std::string, std::vector<aps::Operation*>>> groups;
  for (const boost::shared_ptr<aps::Operation>& operation : context->operations) {
    const aps::WorkOrder* order = workOrderOf(operation.get());
    // Operations without a work order have neither type nor customer order and take no part in the
    // links.
    if (order) groups[order->type][order->customerOrderId].push_back(operation.get());
  }
  const std::vector<aps::Operation*> none;
  for (std::size_t s = 0; s < workOrderTypes.size(); ++s) {
    const std::vector<std::string>& sequence = workOrderTypes[s];
    const auto first = groups.find(sequence.front());
    // A sequence of one type has nothing to link, and without operations of its first type no
    // chain can start.
    if (sequence.size() < 2 || first == groups.end()) continue;
    bool linked = false;
    for (const auto& ofOrder : first->second) {
      for (aps::Operation* head : ofOrder.second) {
        std::vector<aps::Operation*> chain{head};
        for (std::size_t i = 1; i < sequence.size(); ++i) {
          const auto ofType = groups.find(sequence[i]);
          const std::vector<aps::Operation*>* next = &none;
          if (ofType != groups.end()) {
            const auto found = ofType->second.find(ofOrder.first);
            if (found != ofType->second.end()) next = &found->second;
          }
          // Links each operation of the next type behind each one in the chain. For the sequence
          // A, B with two operations of A and one of B in a customer order, B gets both as
          // predecessors.
          for (aps::Operation* n : *next) {
            for (aps::Operation* j : chain) {
              j->setNext4Routing(n);
              n->setPrev4Routing(j);
              linked = true;
            }
          }
          // A type missing from the customer order empties the chain, so the types after it get no
          // link across the gap: with A, B, C and no B, the operations of A and C stay unlinked.
          chain = *next;
        }
      }
    }
    // The loader refused loops of the input's links, so a loop found here is
    // one this sequence closed.
    if (!linked) continue;
    // Sequences without repeats can still clash with each other: A, B followed by B, A closes a
    // loop for a customer order holding both types. Searching after each linked sequence names the
    // one responsible.
    const std::vector<aps::Operation*> loop = aps::findRoutingCycle(context->operations);
    if (!loop.empty()) {
      throw std::runtime_error(loopClosedBy(s < sequencePlaces_.size() ? sequencePlaces_[s] : s, sequence, loop));
    }
  }
  // Cleared first, so that a repeated initialisation without a sort strategy does not keep the
  // cache of an earlier one.
  selectionCache.reset();
  withSelection_ = context->schedulingParameter && context->schedulingParameter->sortStrategyForOperation;
  if (withSelection_) selectionCache = context->schedulingParameter->sortStrategyForOperation->cache;
}

kernel::ProcessStatus ContinuousScheduleForWorkOrderType::process(const Parameter& parameter) {
  const boost::shared_ptr<aps::CacheForOperationSelection> parked =
      withSelection_ ? parameter.selectionCache : boost::shared_ptr<aps::CacheForOperationSelection>();
  if (!parameter.remainingOperations && !parked) return kernel::Accepted;
  Placement placement{parameter, parameter.splitted.get(), familyKey(parameter.splitted.get()), std::string(),
                      ptime()};
  // A family already under way is accepted at once. This covers both a nested placement from
  // placeLaterType and the retry after a late follower, where the mark is deliberately left in
  // place.
  if (!current_processed_operations_.insert(placement.pieceKey).second) return kernel::Accepted;
  const aps::WorkOrder* pieceOrder = workOrderOf(placement.piece);
  const std::string pieceType = pieceOrder ? pieceOrder->type : std::string();
  if (pieceOrder) placement.customerOrder = pieceOrder->customerOrderId;

  for (const std::vector<std::string>& sequence : workOrderTypes) {
    // Each sequence starts again from the piece's own end, whatever an earlier sequence left
    // behind.
    placement.chainEnd = placement.piece->getSchedule()->endTime();
    if (!pieceOrder || pieceType != sequence.front()) continue;
    placement.count = 0;
    for (std::size_t i = 1; i < sequence.size(); ++i) {
      int answer = kNoCandidate;
      if (parked) {
        // Nodes taken out while placing do not disturb the walk: a copy.
        const auto pending = parked->getPending();
        // The keys are tried in turn until one holds a candidate; whether that candidate was
        // placed or failed, the remaining keys are not asked for this type.
        for (const auto& nodes : pending) {
          Visitor<std::vector<boost::shared_ptr<aps::CacheForOperationSelection::CachedNode>>> source(
              parked, nodes.first, nodes.second);
          answer = placeLaterType(sequence[i], source, placement);
          if (answer != kNoCandidate) break;
        }
      }
      if (answer != kNoCandidate) continue;
      if (!parameter.remainingOperations) break;
      Visitor<std::list<aps::Operation*>> source(*parameter.remainingOperations);
      answer = placeLaterType(sequence[i], source, placement);
      if (answer != kAccepted) break;
    }
    if (placement.found) {
      // The piece itself counts as the first type: a sequence of three is complete with two
      // accepted followers. Without any candidate found, the next sequence is tried instead.
      if (placement.count + 1 == sequence.size()) return kernel::Accepted;
      break;
    }
  }
  if (placement.late) {
    // The family stays under way, so the helper's retry is accepted at once
    // even when an earlier later type had been accepted: the operations the
    // step placed are given back by the rollback and planned on their own.
    current_processed_operations_.insert(placement.pieceKey);
    // Moves the piece towards its follower. If it is processed from 08:00 to 10:00 and the
    // follower begins at 11:00, the gap of one hour makes 09:00 the new earliest start.
    parameter.parentOperation->setExtraEarlistStart(
        boost::make_shared<ptime>(processingBegin(*placement.piece->getSchedule()) + placement.gap));
    return kernel::RetryAllowed;
  }
  // Candidates existed but no sequence was completed, so the piece is refused instead of standing
  // without its followers.
  if (placement.found) {
    if (parameter.failedReasons) {
      parameter.failedReasons->append(aps::Operation::getFailedReasons(
          "CONTINUOUS_PRODUCTION_NOT_MEET", boost::shared_ptr<aps::CandidateResource>(),
          std::vector<boost::shared_ptr<aps::CandidateResource>>()));
    }
    return kernel::Rejected;
  }
  // Nothing was there to follow, so the piece stays as placed and its family is free to be
  // examined again.
  current_processed_operations_.erase(placement.pieceKey);
  return kernel::Accepted;
}

template <class Container>
int ContinuousScheduleForWorkOrderType::placeLaterType(const std::string& type, Visitor<Container>& source,
                                                       Placement& placement) {
  // Type and customer order must both match. A split piece must not be on the plan yet, while a
  // whole operation only needs quantity left and may already have pieces placed.
  aps::Operation* candidate = source.find([&](const aps::Operation* operation) {
    const aps::WorkOrder* order = workOrderOf(operation);
    if (!order || order->type != type || order->customerOrderId != placement.customerOrder) return false;
    if (isSplitPiece(operation)) {
      return !operation->getSchedule() || operation->getSchedule()->getAssignedResources().empty();
    }
    return operation->getLeftQuantity() > 0.0;
  });
  if (!candidate) return kNoCandidate;
  placement.found = true;

  // Pinned to the piece's resource.
  aps::AssignedResources pinned;
  aps::Resource* target = placement.parameter.mainResource ? placement.parameter.mainResource->resource().get()
                                                           : nullptr;
  // The resource is entered as main resource or as tool according to how the candidate lists it.
  // If the candidate does not list it at all, nothing is entered.
  for (const boost::shared_ptr<aps::CandidateResource>& option : candidate->getAllCandidateResources()) {
    if (!option || !target || option->resource().get() != target) continue;
    if (option->isMainResource()) {
      pinned.mainResource = target;
    } else {
      pinned.toolResources.insert(target);
    }
  }
  candidate->setAssignedIndex(placement.piece->getAssignedIndex());

  const ptime end = placement.chainEnd.is_special() ? placement.chainEnd : placement.chainEnd + kSearchSpan;
  // The window runs from the end of the chain for 240 hours; a special end time is handed on
  // unchanged as both limits.
  aps::IOperationAssignHelper::Parameter request(candidate, placement.chainEnd, end, &pinned);
  request.remainingOperations = placement.parameter.remainingOperations;
  Json::Value reasons;
  if (placement.parameter.failedReasons) request.failedReasons = &reasons;
  request.nestedAssign = true;

  const std::string candidateKey = familyKey(candidate);
  // A whole operation may hold pieces already (frozen work, earlier
  // placements): only those the placement adds are this step's.
  const std::vector<boost::shared_ptr<aps::Operation>> before =
      isSplitPiece(candidate) ? std::vector<boost::shared_ptr<aps::Operation>>() : candidate->getSplittedOperations();
  // Marked while the helper works, because the follower's type may itself head another sequence
  // and would otherwise start placing followers of its own.
  current_processed_operations_.insert(candidateKey);
  const bool ok = helper && helper->assign(request);
  if (!ok) {
    // The detailed reasons stay with the candidate; the caller receives only the general one added
    // in process.
    if (request.failedReasons) candidate->setFailedReason(reasons);
    current_processed_operations_.erase(candidateKey);
    return kFailed;
  }
  const ptime pieceEnd = placement.piece->getSchedule()->endTime();
  const aps::Operation* first = candidate;
  const aps::Operation* last = candidate;
  if (!isSplitPiece(candidate)) {
    // Recorded before the checks below: a placement that proves empty or late is answered with
    // kFailed, yet rollback still has to find its pieces.
    record.push_back(candidate);
    wholes_.push_back(Whole{candidate, before});
    std::vector<const aps::Operation*> added;
    for (const boost::shared_ptr<aps::Operation>& child : candidate->getSplittedOperations()) {
      if (std::find(before.begin(), before.end(), child) == before.end()) added.push_back(child.get());
    }
    // The helper reported success but added no piece, so there is no begin or end to measure.
    if (added.empty()) {
      current_processed_operations_.erase(candidateKey);
      return kFailed;
    }
    // First and last go by the order of the children in the operation, not by a comparison of
    // their times.
    first = added.front();
    last = added.back();
  }
  placement.gap = first->getSchedule()->beginTime() - pieceEnd;
  // The limit itself is still accepted: with 30 minutes and a piece ending at 10:00, a follower at
  // 10:30 passes and one at 10:31 is late.
  if (placement.gap > toleranceDur) {
    placement.late = true;
    current_processed_operations_.erase(candidateKey);
    return kFailed;
  }
  // An operation leaves its source only once it is accepted; after a failure or a late begin it is
  // still there to be chosen.
  taken_.push_back(source.remove(candidate));
  if (isSplitPiece(candidate)) record.push_back(candidate);
  placement.chainEnd = last->getSchedule()->endTime();
  ++placement.count;
  current_processed_operations_.erase(candidateKey);
  // Released here because process returns straight away when a sequence is complete; for a late
  // follower it sets the mark again.
  current_processed_operations_.erase(placement.pieceKey);
  return kAccepted;
}

void ContinuousScheduleForWorkOrderType::rollback() {
  // Latest first, so that every listed operation regains its own place.
  for (auto it = taken_.rbegin(); it != taken_.rend(); ++it) {
    if (it->list) {
      std::list<aps::Operation*>& list = *it->list;
      auto at = list.begin();
      // Example: B is taken from A, B, C at place 1, then C from A, C at place 1. Restoring C and
      // then B gives A, B, C; the other way round gives A, C, B. The position is capped at the
      // size, as the list may have shrunk since.
      std::advance(at, std::min(it->position, list.size()));
      list.insert(at, it->operation);
    } else if (it->cache) {
      it->cache->cacheOperation(it->cacheKey, it->cacheTime, it->operation);
    }
  }
  taken_.clear();
  // A whole operation placed here gives back the pieces the placement
  // added; the base would strip it of every piece, frozen work included.
  for (auto whole = wholes_.rbegin(); whole != wholes_.rend(); ++whole) {
    takeBackPiecesSince(*whole->operation, whole->before, takenBack_);
  }
  wholes_.clear();
  // Leaves only split pieces in record, so the call to the base below deals with those alone.
  record.erase(std::remove_if(record.begin(), record.end(),
                              [](const aps::Operation* operation) { return !isSplitPiece(operation); }),
               record.end());
  PostProcessForSchedule::rollback();
}

// After this a rollback finds nothing of the finished step to restore, and no addresses of the
// callers' lists are held any longer.
void ContinuousScheduleForWorkOrderType::makeEffective() {
  taken_.clear();
  wholes_.clear();
  takenBack_.clear();
  PostProcessForSchedule::makeEffective();
}

// The same name stands in the path printed by loopClosedBy; if one changes, the message no longer
// matches the configuration key.
void registerContinuousScheduleForWorkOrderType() {
  aps::registerClass<ContinuousScheduleForWorkOrderType>(aps::RegistersKey::POST_PROCESS,
                                                         "continuousScheduleForWorkOrderType");
}

}  // namespace torven
